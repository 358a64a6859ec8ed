/*
 * Keeps the precise move's signed distance and direction choice, and sends move and stop to the
 * parameter unit only while the link state reports the unit ready. The dialog calls Move and Stop
 * through the link's executor; the display helpers only read or reset the stored values.
 */
#include "service/dep_prec_mov_ctl.h"

#include "device/link_state.h"
#include "device/motion_commands.h"
#include "device/unit_usb_prm.h"

CDepPrecMovCtl::CDepPrecMovCtl(CUnitUsbPrm& prm, const CLinkState& link) : m_prm(prm), m_link(link) {}

std::optional<std::int32_t> CDepPrecMovCtl::EditValue() const {
  if (m_distance == 0) return std::nullopt;
  // Only the magnitude is shown: a stored -30 (a raise) shows as 30.
  return m_distance < 0 ? -m_distance : m_distance;
}

void CDepPrecMovCtl::ShowStored() { m_raiseSelected = m_distance < 0; }

bool CDepPrecMovCtl::Move(std::optional<std::int32_t> distance) {
  // A refused or unread distance leaves the stored one unchanged and resets the direction to its
  // sign.
  if (!distance || *distance < kMinMm || *distance > kMaxMm) {
    ShowStored();
    return false;
  }
  // For example, 30 with raise selected is stored as -30.
  m_distance = m_raiseSelected ? -*distance : *distance;
  // The distance is stored and true is returned even when the unit is not ready; then nothing is
  // sent.
  if (m_link.unitReady && m_distance != 0) {
    // The view's depth shows whether the rod moved.
    (void)m_prm.SendMotionCommand(motion_commands::MoveByDistance(m_distance));
  }
  return true;
}

void CDepPrecMovCtl::Stop() {
  if (!m_link.unitReady) return;
  (void)m_prm.SendMotionCommand(motion_commands::StopMove(m_distance));
}
