#pragma once
// What the encoder setup dialog does, without the dialog: the speed table,
// raise/lower/stop, the depth reset, the distance measurement with its state
// machine, the new precision and its storing, the readouts and the close rule.
// The dialog feeds it clicks and edit values and shows what it holds.
#include <cstdint>
#include <optional>
#include <string>

#include "device/command_blocks.h"

class CUnitUsbPrm;
class CLinkState;

class CEncSetupCtl {
 public:
  static constexpr int kSpeedCount = 5;
  static constexpr int kSpecifiedIndex = 4;
  static constexpr std::int32_t kSpecifiedMin = 80, kSpecifiedMax = 3150;
  static constexpr std::int32_t kLengthMin = 5, kLengthMax = 2800;
  static constexpr double kMeasuredMin = 5.0, kMeasuredMax = 2880.0;
  static constexpr double kNewPrecisionMin = 0.22, kNewPrecisionMax = 0.28;

  enum class EMeasure { Idle = 0, Started = 1, Moving = 2 };
  enum class EMessage { None, InvalidMeasuredLength, InvalidPrecision, CannotCompute };
  static const char* MessageText(EMessage message);

  struct SReadouts {
    std::string precision;  // 1082
    std::string speed;      // 1083
    std::string motor;      // 1084
    std::string counter;    // 1085
  };

  CEncSetupCtl(CUnitUsbPrm& prm, const CLinkState& link);

  // Opening: reads the precision and the state (or takes them from the status
  // record) and fills the readouts when the unit is ready.
  void Open();
  bool UnitReadyAtOpen() const { return m_readyAtOpen; }
  bool CalibrationAvailable() const { return m_calibration; }
  const SReadouts& Readouts() const { return m_readouts; }

  // A status update from the view: the encoder state read (with calibration)
  // or the status record, the pending precision re-read, the measurement's end.
  void OnStatusUpdate();

  // Speed selection. `specified` is the read of the specified-speed edit
  // (empty when it holds an error); false when it was refused and the edit
  // should show SpecifiedSpeed() again.
  bool SelectSpeed(int index, std::optional<std::int32_t> specified);
  bool PreviousSpeed();  // Page Up; false when nothing changed
  // Page Down; `specified` as for SelectSpeed when it arrives at the specified speed.
  bool NextSpeed(std::optional<std::int32_t> specified, bool* specifiedRefused);
  int SpeedIndex() const { return m_speedIndex; }
  std::int16_t Speed(int index) const { return m_speeds[index]; }
  std::int16_t SpecifiedSpeed() const { return m_speeds[kSpecifiedIndex]; }

  void Raise();
  void Lower();
  void Stop();
  void ResetDepth();

  // The run's direction (combo 1074: 0 "降下", 1 "引上") and speed (combo 1076).
  void SetRunDirection(int comboIndex);
  void SetRunSpeed(int comboIndex);
  int RunSpeedIndex() const { return m_runSpeedIndex; }
  const SDistanceBlock& DistanceBlock() const { return m_distance; }

  // "①測距開始" / "測距中断". `length` is the read of 1072 (empty on error: the
  // edit should show LengthMm() again, reported through *lengthRefused).
  EMessage StartOrAbortMeasurement(std::optional<std::int32_t> length, bool* lengthRefused);
  EMeasure MeasureState() const { return m_measure; }
  const char* MeasureButtonText() const;
  std::uint16_t LengthMm() const { return m_distance.lengthMm; }

  // "校正": the run and the computation use the nominal 250 um.
  void SetNominal(bool nominal) { m_nominal = nominal; }
  bool Nominal() const { return m_nominal; }

  // "②適用": `measured` is the read of 1078 in millimetres. On success the new
  // precision (um) is in NewPrecisionUm().
  EMessage Apply(std::optional<double> measured);
  std::optional<std::int64_t> NewPrecisionUm() const { return m_newPrecision; }

  // "③保存": `precision` is the read of 1079 in millimetres.
  EMessage Store(std::optional<double> precision);

  // "閉じる" / Esc: true when the dialog may close; otherwise the winch was
  // told to stop and the dialog stays.
  bool RequestClose();

  std::int16_t CurrentPrecision() const { return m_precision; }
  const SEncoderState& State() const { return m_state; }
  bool PrecisionReReadPending() const { return m_reReadPending; }

 private:
  bool UnitReady() const;
  // The unit is gone or no longer talks: nothing it last said can hold the dialog.
  bool UnitLost() const;
  bool StatusRecordUsable() const;
  bool WinchAtRest() const { return m_state.motorRpm == 0 && m_state.motionState == 0; }
  // Refreshes the state from the encoder state read (with calibration), else
  // or on failure from the status record. True when something was read.
  bool RefreshState();
  void ShowState();
  void ShowPrecision();
  void Run(std::uint8_t direction, std::uint8_t stopWhileMotion);
  std::int32_t AssumedPrecision() const;

  CUnitUsbPrm& m_prm;
  const CLinkState& m_link;

  bool m_readyAtOpen = false;
  bool m_calibration = false;
  bool m_refreshing = false;
  bool m_reReadPending = false;
  SEncoderPrecision m_precisionBlock{};
  std::int16_t m_precision = 250;
  SEncoderState m_state{};
  bool m_stateKnown = false;
  SReadouts m_readouts;
  std::int16_t m_speeds[kSpeedCount] = {1100, 550, 80, 220, 320};
  int m_speedIndex = 1;
  int m_runSpeedIndex = 3;
  SDistanceBlock m_distance{0, 0, 250, 3, 0, 220, 500};
  EMeasure m_measure = EMeasure::Idle;
  bool m_nominal = true;
  std::optional<std::int64_t> m_newPrecision;
};
