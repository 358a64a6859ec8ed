#pragma once
// What the scan setup dialog does, without the window: the working circle the
// operator moves and sizes, the circle last confirmed or taken from the unit,
// the confirm request (0x83), the takeover of a new circle announced by the
// unit, and the drawing settings (colour, thickness, steps) it saves.
#include <cstdint>
#include <string>

#include "device/smpl_cir_param.h"

class CUnitUsbPrm;
class CLinkState;

// The "ApOpt" values the dialog edits; the window saves them as one record.
struct SScanSettings {
  std::int32_t spdWarnLvl = 80;
  std::uint32_t splLnColor = 0x0000FFFF;  // COLORREF
  std::int32_t splLnThick = 3;
  std::int32_t splMoveStep = 5;
  std::int32_t splSizeStep = 5;
  bool operator==(const SScanSettings&) const = default;
};

class CScanSetupCtl {
 public:
  // The dialog's own limits: the circle's box stays inside the frame's rows
  // 4..478 and columns 4..716, the diameter below 480 and above 32.
  static constexpr int kEdgeLow = 4, kEdgeBottom = 478, kEdgeRight = 716;
  static constexpr int kMaxDiameterExclusive = 480, kMinDiameterExclusive = 32;
  // What the view's takeover accepts; a circle outside would never come back.
  static constexpr int kViewMinCentreX = 48, kViewMaxCentreX = 672;
  static constexpr int kViewMinCentreY = 48, kViewMaxCentreY = 434;
  static constexpr int kViewMinDiameter = 48, kViewMaxDiameter = 480;
  static constexpr int kColourItems = 8;
  static constexpr int kFirstColourIndex = 8;

  CScanSetupCtl(CUnitUsbPrm& prm, const CLinkState& link);

  // Working = confirmed = the parameter unit's circle; settings as the document has them.
  void Open(const SScanSettings& settings);

  // Moves and size changes; false when refused (the circle stays). The caller
  // redraws either way and asks ModifiedChanged() for the confirm button.
  bool MoveUp() { return MoveVertical(-m_settings.splMoveStep); }
  bool MoveDown() { return MoveVertical(m_settings.splMoveStep); }
  bool MoveLeft() { return MoveHorizontal(-m_settings.splMoveStep); }
  bool MoveRight() { return MoveHorizontal(m_settings.splMoveStep); }
  bool Enlarge();
  bool Reduce();
  // Compares working and confirmed circle; true when the modified state flipped.
  bool EvaluateModified();

  // Sends the working circle (0x83). Only a delivered request with a zero
  // acknowledge and a zero reply makes it the confirmed circle; otherwise the
  // dialog keeps its modified look. True when the unit took it.
  bool Confirm();

  // A status update: when the parameter unit holds a circle with another
  // change stamp than the confirmed one, it becomes working and confirmed
  // circle (the modified state is left as it was). True when taken.
  bool OnStatus();

  // Colour list item 0..7 (index 8 + item); stores the index in the parameter
  // unit's colour record and the colour in the settings.
  void SelectColourItem(int item);
  void SelectThicknessItem(int item) { m_settings.splLnThick = item + 1; }
  void SelectMoveStepItem(int item) { m_settings.splMoveStep = item + 1; }
  void SelectSizeStepItem(int item) { m_settings.splSizeStep = item + 1; }

  const SmplCirParam& Working() const { return m_working; }
  const SmplCirParam& Confirmed() const { return m_confirmed; }
  bool Modified() const { return m_modified; }
  const SScanSettings& Settings() const { return m_settings; }
  int ColourIndex() const;
  // The list item for the colour index (7 for an index outside 8..15).
  int ColourItem() const;
  // "[ x , y ] dia: d"
  std::string PositionText() const;

  // The dialog's own rule and the view's limits together.
  static bool CentreYFits(int y, int half);
  static bool CentreXFits(int x, int half);

 private:
  bool MoveVertical(int d);
  bool MoveHorizontal(int d);

  CUnitUsbPrm& m_prm;
  const CLinkState& m_link;
  SmplCirParam m_working;
  SmplCirParam m_confirmed;
  bool m_modified = false;
  SScanSettings m_settings;
};
