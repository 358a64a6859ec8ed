#include "service/dep_prec_mov_ctl.h"

#include "device/link_state.h"
#include "device/unit_usb_prm.h"

CDepPrecMovCtl::CDepPrecMovCtl(CUnitUsbPrm& prm, const CLinkState& link) : m_prm(prm), m_link(link) {}

std::optional<std::int32_t> CDepPrecMovCtl::EditValue() const {
  if (m_block.distance == 0) return std::nullopt;
  return m_block.distance < 0 ? -m_block.distance : m_block.distance;
}

void CDepPrecMovCtl::ShowStored() { m_raiseSelected = m_block.distance < 0; }

bool CDepPrecMovCtl::Move(std::optional<std::int32_t> distance) {
  if (!distance || *distance < kMinMm || *distance > kMaxMm) {
    ShowStored();
    return false;
  }
  m_block.distance = m_raiseSelected ? -*distance : *distance;
  if (m_link.unitReady && m_block.distance != 0) {
    m_block.subCommand = SMotionCommand::kMoveByDistance;
    (void)m_prm.SendMotionCommand(m_block);  // the view's depth shows whether the rod moved
  }
  return true;
}

void CDepPrecMovCtl::Stop() {
  if (!m_link.unitReady) return;
  m_block.subCommand = SMotionCommand::kStop;
  (void)m_prm.SendMotionCommand(m_block);
}
