/*
 * Holds the scan setup's circle logic without the window: a working circle the operator changes,
 * and a confirmed one that the unit accepted or announced. Moves and resizes check the edges and
 * the view's limits on the working circle only; Confirm and OnStatus make the two equal, and
 * EvaluateModified tracks whether they differ.
 */
#include "imgsetup/scan_setup_ctl.h"

#include <cstdio>

#include "device/link_state.h"
#include "device/unit_usb_prm.h"
#include "imaging/smpl_cir_geometry.h"

CScanSetupCtl::CScanSetupCtl(CUnitUsbPrm& prm, const CLinkState& link) : m_prm(prm), m_link(link) {}

void CScanSetupCtl::Open(const SScanSettings& settings) {
  m_working = m_prm.sampleCircle;
  m_confirmed = m_prm.sampleCircle;
  m_modified = false;
  m_settings = settings;
}

// Example: y 240 with half 100 spans rows 140..340, which lies inside 4..478, and 240 lies in
// 48..434, so it fits.
bool CScanSetupCtl::CentreYFits(int y, int half) {
  return y - half > kEdgeLow && y + half < kEdgeBottom && y >= kViewMinCentreY && y <= kViewMaxCentreY;
}

bool CScanSetupCtl::CentreXFits(int x, int half) {
  return x - half > kEdgeLow && x + half < kEdgeRight && x >= kViewMinCentreX && x <= kViewMaxCentreX;
}

bool CScanSetupCtl::MoveVertical(int d) {
  // 16-bit words, as the record holds them.
  const int y = static_cast<std::int16_t>(m_working.centreY + d);
  if (!CentreYFits(y, m_working.diameter / 2)) return false;
  m_working.centreY = static_cast<std::uint16_t>(y);
  return true;
}

bool CScanSetupCtl::MoveHorizontal(int d) {
  const int x = static_cast<std::int16_t>(m_working.centreX + d);
  if (!CentreXFits(x, m_working.diameter / 2)) return false;
  m_working.centreX = static_cast<std::uint16_t>(x);
  return true;
}

bool CScanSetupCtl::Enlarge() {
  // Grows by twice the size step, one step on each side: 200 with step 5 becomes 210.
  const int diameter = static_cast<std::int16_t>(m_working.diameter + 2 * m_settings.splSizeStep);
  if (diameter >= kMaxDiameterExclusive) return false;
  const int half = diameter / 2;
  const int x = m_working.centreX, y = m_working.centreY;
  // The bottom and right edges are computed as top plus diameter, so an odd diameter reaches one
  // pixel beyond centre plus half.
  if (!(y - half > kEdgeLow && y - half + diameter < kEdgeBottom && x - half > kEdgeLow &&
        x - half + diameter < kEdgeRight))
    return false;
  if (diameter > kViewMaxDiameter) return false;
  m_working.diameter = static_cast<std::uint16_t>(diameter);
  return true;
}

bool CScanSetupCtl::Reduce() {
  const int diameter = static_cast<std::int16_t>(m_working.diameter - 2 * m_settings.splSizeStep);
  // With step 5, a diameter of 58 shrinks to 48 and is accepted, while 48 would become 38 and is
  // refused; 48 is the smallest diameter Reduce leaves.
  if (diameter <= kMinDiameterExclusive || diameter < kViewMinDiameter) return false;
  m_working.diameter = static_cast<std::uint16_t>(diameter);
  return true;
}

// Only a flip returns true, so callers repaint the confirm button just when its look has to
// change.
bool CScanSetupCtl::EvaluateModified() {
  const bool differs = m_working.centreX != m_confirmed.centreX || m_working.centreY != m_confirmed.centreY ||
                       m_working.diameter != m_confirmed.diameter;
  if (differs == m_modified) return false;
  m_modified = differs;
  return true;
}

bool CScanSetupCtl::Confirm() {
  if (!m_link.unitReady) return false;
  // The reply starts non-zero, so a reply that the call leaves unwritten counts as a refusal.
  std::uint16_t reply = 0xFFFF;
  // Delivered means acknowledge 0 with the whole reply read; the reply word must be 0 too.
  if (!m_prm.SendCircleParams(m_working, &reply) || reply != 0) return false;
  m_confirmed = m_working;
  m_modified = false;
  return true;
}

bool CScanSetupCtl::OnStatus() {
  // The change stamp alone decides; a circle carrying the confirmed stamp is ignored even if its
  // values differ.
  if (!m_link.statusValid) return false;
  if (m_prm.sampleCircle.stamp == m_confirmed.stamp) return false;
  m_working = m_prm.sampleCircle;
  m_confirmed = m_prm.sampleCircle;
  return true;
}

void CScanSetupCtl::SelectColourItem(int item) {
  // Example: item 3 gives index 11; an item outside 0..7 falls back to index 8.
  const int index = item >= 0 && item < kColourItems ? kFirstColourIndex + item : kFirstColourIndex;
  m_prm.circleDisplay.colourIndex = static_cast<std::uint16_t>(index);
  m_settings.splLnColor = SmplCirColourFromIndex(index);
}

int CScanSetupCtl::ColourIndex() const { return m_prm.circleDisplay.colourIndex; }

int CScanSetupCtl::ColourItem() const {
  const int index = ColourIndex();
  return index >= kFirstColourIndex && index < kFirstColourIndex + kColourItems ? index - kFirstColourIndex
                                                                                 : kColourItems - 1;
}

std::string CScanSetupCtl::PositionText() const {
  char text[64];
  std::snprintf(text, sizeof text, "[ %d , %d ] dia: %d", m_working.centreX, m_working.centreY,
                m_working.diameter);
  return text;
}
