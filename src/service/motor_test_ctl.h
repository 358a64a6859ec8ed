#pragma once
// What the motor test window does, without the window: it watches the status
// record's winch byte (direction, drive state) and motor speed and sends the
// direction, direct-control and set-speed commands. Nothing that drives the
// winch goes out while a record file is being written; stop always does.
#include <cstdint>
#include <optional>
#include <string>

#include "device/status_record.h"
#include "platform/ui_text.h"

class CUnitUsbPrm;
class CLinkState;

class CMotorTestCtl {
 public:
  static constexpr std::int32_t kSpeedMin = 0, kSpeedMax = 3150;
  static constexpr std::uint16_t kLowestDrivingRpm = 80;

  // Which readouts changed at a tick.
  struct SChanges {
    bool direction = false;
    bool drive = false;
    bool motor = false;
  };

  CMotorTestCtl(CUnitUsbPrm& prm, const CLinkState& link);

  // Opening: the status record when it is valid, else `viewCopy` (the view's
  // status as of its last update).
  void Open(const status_record::SStatus& viewCopy);
  // The 125 ms tick; nothing is taken unless the record is valid and the view
  // has the unit in service.
  SChanges Tick(bool viewInitialised);

  // Readouts and the speed setting shown in the edit at opening.
  std::string DirectionText() const;  // "引上" / "降下"
  std::string DriveText() const;      // "作動" / "停止"
  std::string MotorText() const;      // "%d rpm"
  std::uint16_t SpeedSetting() const { return m_current.drive; }

  // Buttons. `recording`: the view is writing a record file. `speed` is the
  // read of the speed edit, empty on error. The speed the edit should show
  // afterwards (80 for 1..79, the setting after a refused "適用") comes back
  // through *showSpeed when it changes.
  void Raise(bool recording);
  void Lower(bool recording);
  void Apply(bool recording, std::optional<std::int32_t> speed, std::optional<std::int32_t>* showSpeed);
  void Drive(bool recording, std::optional<std::int32_t> speed, std::optional<std::int32_t>* showSpeed);
  void Stop();
  // The window closes (by any path): what 停止 sends, when the unit reports the
  // drive running or the motor turning.
  void StopOnClose();

  // The last button's command could not be sent.
  bool LastCommandFailed() const { return m_lastFailed; }
  static constexpr const char* kMsgNotSent = KARVO_UI_TEXT_NOOP("CMotorTestCtl", "コマンドを送れませんでした。");

  bool Lowering() const { return m_current.Lowering(); }
  bool Running() const { return m_current.Running(); }
  std::int16_t MotorRpm() const { return m_current.motorRpm; }

 private:
  bool UnitReady() const;
  void TakeFromRecord();
  // 1..79 become 80; empty when the edit's value is not a speed.
  static std::optional<std::uint16_t> DrivingSpeed(std::optional<std::int32_t> speed,
                                                   std::optional<std::int32_t>* showSpeed);

  CUnitUsbPrm& m_prm;
  const CLinkState& m_link;
  bool m_ticking = false;
  status_record::SStatus m_current;
  status_record::SStatus m_previous;
  bool m_lastFailed = false;
};
