/*
 * Turns the link flags and status bits into seven conditions and picks the label colour from the
 * first one that applies. Redraw records the conditions it painted from. UpdateIfChanged compares
 * against them and repaints when they differ. When all are normal, it also repaints when the winch
 * bits changed since the previous refresh.
 */
#include "widgets/sta_gnd_unit.h"

#include "widgets/color_str_ctl.h"

namespace {

constexpr std::uint8_t kWinchBits = 0x1C;  // wch bits 2-4
constexpr ColorRef kGreen = MakeColorRef(0, 255, 0);
constexpr ColorRef kMagenta = MakeColorRef(255, 0, 255);

// link up, ready, valid, not stale and the three sys bits clear
bool AllNormal(const std::array<bool, 7>& c) { return c[0] && c[1] && c[2] && !c[3] && !c[4] && !c[5] && !c[6]; }

ColorRef WinchColour(const SStaInputs& in, bool developerMode) {
  // Magenta appears only in developer mode; otherwise the winch bits never change the colour,
  // although a change in them still repaints green.
  return developerMode && (in.wch & kWinchBits) != 0 ? kMagenta : kGreen;
}

}  // namespace

CStaGndUnit::Conditions CStaGndUnit::ConditionsOf(const SStaInputs& in) {
  const bool gate = in.SysBit8();
  // Bits 14 and 13 count only through the bit-8 gate, which itself needs a ready, valid and fresh
  // link; bit 15 counts on its own.
  return {in.linkUp, in.ready, in.valid, in.stale, (in.sys & 0x8000) != 0,
          gate && (in.sys & 0x4000) != 0, gate && (in.sys & 0x2000) != 0};
}

ColorRef CStaGndUnit::ColourFor(const SStaInputs& in, bool developerMode) {
  const Conditions c = ConditionsOf(in);
  if (!c[0]) return kLinkDown;
  if (!c[1]) return MakeColorRef(255, 0, 0);
  if (!c[2]) return MakeColorRef(255, 128, 0);
  if (c[3]) return MakeColorRef(255, 255, 0);
  // The checks run in this order, so bit 13 wins over bit 14 and both win over bit 15, although
  // bit 15 comes first in the array.
  if (c[6]) return MakeColorRef(128, 128, 0);
  if (c[5]) return MakeColorRef(0, 128, 128);
  if (c[4]) return MakeColorRef(192, 192, 192);
  return WinchColour(in, developerMode);
}

void CStaGndUnit::Paint(ColorRef colour) {
  m_colour = colour;
  if (m_label != nullptr) m_label->SetBkColor(colour);
}

void CStaGndUnit::Redraw() {
  m_conditions = ConditionsOf(m_source.current);
  Paint(ColourFor(m_source.current, m_developerMode));
}

bool CStaGndUnit::UpdateIfChanged() {
  const Conditions now = ConditionsOf(m_source.current);
  if (now != m_conditions) {
    m_conditions = now;
    Paint(ColourFor(m_source.current, m_developerMode));
    return true;
  }
  // The winch bits are compared with the previous refresh rather than with the last paint, so one
  // change repaints once.
  if (AllNormal(now) &&
      (m_source.current.wch & kWinchBits) != (m_source.previous.wch & kWinchBits)) {
    Paint(WinchColour(m_source.current, m_developerMode));
    return true;
  }
  return false;
}
