#pragma once
// The operator's control of the unit, without a window: the speed table, the
// measuring-speed levels and the selected speed button; the winch commands of
// the keys and buttons outside a run; the depth preset and zero; the winch
// state taken over from the status record and reset when the unit is lost.
// The view asks it and draws; a run reads its measuring speed from it.
//
// Everything reaches the unit through IOperateLink; outcomes come back as
// events (OnLinkResult). A depth preset shows only once the unit accepted it;
// a refused one gives the unit's depth back to the display and says so.
#include <array>
#include <cstdint>
#include <string>

#include "operate/operate_link.h"
#include "platform/ui_text.h"

// What the controller shows through the view.
class IOperateScreen {
 public:
  virtual ~IOperateScreen() = default;
  virtual void ShowDepth(std::int32_t micrometres) = 0;
  // A message box with the caption "info".
  virtual void ShowInfo(const std::string& text) = 0;
};

// The winch as the unit reports it in its status record.
struct SWinchState {
  std::int32_t depth = 0;       // micrometres
  std::uint16_t drive = 0;      // drive word; not 0 while the winch is driven
  bool lowering = false;        // winch byte bit 6
  bool running = false;         // winch byte bit 7
  std::int16_t motorRpm = 0;
  bool operator==(const SWinchState&) const = default;
};

class COperatorControl final : public ILinkResultSink {
 public:
  static constexpr int kSpeedButtons = 4;
  static constexpr int kHigh = 0, kLow = 1, kFine = 2, kMeasure = 3;
  static constexpr int kLevels = 6;
  static constexpr int kStartLevel = 3;
  static constexpr std::array<int, kSpeedButtons> kSpeedTable{1100, 550, 80, 170};
  static constexpr std::array<int, kLevels> kLevelRpm{80, 110, 140, 170, 200, 230};
  static constexpr const char* kMsgDepthNotSet = KARVO_UI_TEXT_NOOP("COperatorControl", "深度を設定できませんでした。");

  explicit COperatorControl(IOperateScreen& screen);
  ~COperatorControl() override;
  COperatorControl(const COperatorControl&) = delete;
  COperatorControl& operator=(const COperatorControl&) = delete;

  // The link, once the device link exists; nothing is sent before.
  void AttachLink(IOperateLink* link);

  // --- the unit ---
  void SetUnitInitialised(bool initialised) { m_initialised = initialised; }
  bool UnitInitialised() const { return m_initialised; }
  // From each status record the view takes over.
  void TakeStatus(const SWinchState& winch) { m_winch = winch; }
  const SWinchState& Winch() const { return m_winch; }
  // The unit is lost (or the program starts): the winch state is zero again,
  // a pending depth preset is forgotten.
  void ResetStatus();
  // The winch counts as moving when the drive word or the motor speed is not 0.
  bool WinchMoving() const { return m_winch.drive != 0 || m_winch.motorRpm != 0; }

  // --- speeds (`busy`: a run is armed or running) ---
  // Refused while busy and for the selected button; a driven winch gets the new speed.
  bool SelectSpeed(int index, bool busy);
  void FasterSpeed(bool busy);
  void SlowerSpeed(bool busy);
  // Level up (+1) or down (-1); false at the ends. Allowed during a run.
  bool ChangeLevel(int delta);
  // Checks a button without sending (the run's look).
  void CheckSpeedButton(int index);
  int SelectedSpeed() const { return m_selected; }
  int Level() const { return m_level; }
  int SpeedEntry(int index) const { return m_speeds[static_cast<std::size_t>(index)]; }
  void SetSpeedEntry(int index, int rpm);
  // The speed of the 計測 entry: the level chosen last, or what a run set.
  int MeasureSpeed() const { return m_speeds[kMeasure]; }
  // The speed a command would drive at now.
  int SelectedDriveSpeed() const;
  // m/min of a level at `encoderStepUm` micrometres per pulse.
  static double LevelSpeedMPerMin(int level, int encoderStepUm);

  // --- winch, outside a run (the run has its own rules) ---
  void Raise();
  void Lower();
  void StopWinch();
  // The program ends: a moving winch gets the stop.
  void StopForExit();

  // --- depth ---
  // Sends the preset (the display follows the unit's answer); without an
  // initialised unit the value is taken and shown at once.
  void PresetDepth(std::int32_t micrometres);
  bool DepthPending() const { return m_depthTicket != 0; }

  void OnLinkResult(const SLinkResult& result) override;

 private:
  void SendMotion(const SMotionCommand& command);

  IOperateLink* m_link = nullptr;
  IOperateScreen& m_screen;
  bool m_initialised = false;
  SWinchState m_winch;
  std::array<int, kSpeedButtons> m_speeds = kSpeedTable;
  int m_selected = kLow;
  int m_level = kStartLevel;
  std::uint32_t m_nextTicket = 1;
  std::uint32_t m_depthTicket = 0;
  std::int32_t m_depthAsked = 0;
};
