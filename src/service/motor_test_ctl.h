#pragma once
// What the motor test window does, without the window: it watches bytes 24-47
// of the status record (direction, drive state, motor speed) and sends the
// direction, direct-control and set-speed commands. Nothing that drives the
// winch goes out while a record file is being written; stop always does.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui_text.h"

class CUnitUsbPrm;
class CLinkState;

class CMotorTestCtl {
 public:
  static constexpr std::size_t kFirstByte = 24;
  static constexpr std::size_t kCopySize = 24;  // status bytes 24..47
  static constexpr std::int32_t kSpeedMin = 0, kSpeedMax = 3150;
  static constexpr std::uint16_t kLowestDrivingRpm = 80;

  using SCopy = std::array<std::uint8_t, kCopySize>;

  // Which readouts changed at a tick.
  struct SChanges {
    bool direction = false;
    bool drive = false;
    bool motor = false;
  };

  CMotorTestCtl(CUnitUsbPrm& prm, const CLinkState& link);

  // Opening: bytes 24..47 from the status record when it is valid, else from
  // `viewCopy` (the view's copy of the same bytes; may be null).
  void Open(const std::uint8_t* viewCopy);
  // The 125 ms tick; nothing is taken unless the record is valid and the view
  // has the unit in service.
  SChanges Tick(bool viewInitialised);

  // Readouts and the speed setting shown in the edit at opening.
  std::string DirectionText() const;  // "引上" / "降下"
  std::string DriveText() const;      // "作動" / "停止"
  std::string MotorText() const;      // "%d rpm"
  std::uint16_t SpeedSetting() const;  // status word 28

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

  bool Lowering() const { return m_current[26 - kFirstByte] & 0x40; }
  bool Running() const { return m_current[26 - kFirstByte] & 0x80; }
  std::int16_t MotorRpm() const;

 private:
  bool UnitReady() const;
  void TakeFromRecord();
  // 1..79 become 80; empty when the edit's value is not a speed.
  static std::optional<std::uint16_t> DrivingSpeed(std::optional<std::int32_t> speed,
                                                   std::optional<std::int32_t>* showSpeed);

  CUnitUsbPrm& m_prm;
  const CLinkState& m_link;
  bool m_ticking = false;
  SCopy m_current{};
  SCopy m_previous{};
  bool m_lastFailed = false;
};
