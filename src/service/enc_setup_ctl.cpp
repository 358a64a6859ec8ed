/*
 * Carries the encoder setup dialog's decisions, talking to the unit through m_prm and reading
 * readiness and the status record from m_link. Open sets m_calibration from whether the precision
 * read succeeds and loads the precision and state. OnStatusUpdate then refreshes the state,
 * completes a pending precision re-read and moves the measurement from Started through Moving back
 * to Idle. Winch and measurement commands check readiness and m_measure first; Apply turns a
 * measured length into m_newPrecision, and Store sends an edited precision and flags a re-read.
 * The dialog sees results only through the readout texts, state getters and returned messages.
 */
#include "service/enc_setup_ctl.h"

#include <algorithm>

#include "device/link_state.h"
#include "device/status_record.h"
#include "device/unit_usb_prm.h"
#include "platform/ui_text.h"
#include "service/enc_calibration.h"
#include "device/motion_commands.h"

using namespace enc_calibration;

const char* CEncSetupCtl::MessageText(EMessage message) {
  switch (message) {
    case EMessage::InvalidMeasuredLength:
      return KARVO_UI_TEXT_NOOP("CEncSetupCtl", "不正な実測計測長");
    case EMessage::InvalidPrecision:
      return KARVO_UI_TEXT_NOOP("CEncSetupCtl", "不正な実測ENC精度");
    case EMessage::CannotCompute:
      return KARVO_UI_TEXT_NOOP("CEncSetupCtl", "較正値を計算できません。");
    case EMessage::None: break;
  }
  // None, and any value not listed, gives an empty text.
  return "";
}

CEncSetupCtl::CEncSetupCtl(CUnitUsbPrm& prm, const CLinkState& link) : m_prm(prm), m_link(link) {}

bool CEncSetupCtl::UnitReady() const { return m_link.unitReady; }

bool CEncSetupCtl::UnitLost() const {
  // Unlike UnitReady, an unmatched unit or a stale link also counts as lost.
  return !m_link.unitReady || !m_link.unitMatched || m_link.linkStale;
}

bool CEncSetupCtl::StatusRecordUsable() const { return m_link.HasValidRecord(); }

void CEncSetupCtl::Open() {
  // Cleared first, so a unit that is not ready leaves every readout empty.
  m_readouts = SReadouts{};
  if (!UnitReady()) return;
  // Set once here; ResetDepth and RequestClose test this, not the current readiness.
  m_readyAtOpen = true;
  // The 0xFFFF preset means only an ack of 0 from the read counts as success.
  std::uint16_t ack = 0xFFFF;
  SEncoderPrecision block;
  if (m_prm.ReadEncoderPrecision(&ack, &block) && ack == 0) {
    m_precisionBlock = block;
    m_precision = static_cast<std::int16_t>(block.precision);
    // Calibration exists only when this read succeeds; the encoder state read and the counter
    // readout depend on it.
    m_calibration = true;
    RefreshState();
  } else if (StatusRecordUsable() && !m_link.runLayout) {
    m_precision = static_cast<std::int16_t>(status_record::Decode(m_link.StatusBuffer()).EncoderPrecision());
    RefreshState();
  }
  ShowPrecision();
  ShowState();
}

bool CEncSetupCtl::RefreshState() {
  // The encoder state read is tried only with calibration; a failed read falls through to the
  // status record.
  if (m_calibration) {
    std::uint16_t ack = 0xFFFF;
    SEncoderState state;
    if (m_prm.ReadEncoderState(&ack, &state) && ack == 0) {
      m_state = state;
      m_stateKnown = true;
      return true;
    }
  }
  if (!StatusRecordUsable()) return false;
  // Passing m_state as previous keeps the last counter.
  m_state = StateFromStatus(status_record::Decode(m_link.StatusBuffer()), m_state);
  m_stateKnown = true;
  return true;
}

void CEncSetupCtl::ShowState() {
  if (!m_stateKnown) return;
  m_readouts.speed = SpeedText(m_state.speed);
  m_readouts.motor = MotorText(m_state.motorRpm);
  // The counter only comes from the encoder state read, so without calibration its readout stays
  // as Open cleared it.
  if (m_calibration) m_readouts.counter = CounterText(m_state.counter);
}

void CEncSetupCtl::ShowPrecision() { m_readouts.precision = PrecisionText(m_precision); }

void CEncSetupCtl::OnStatusUpdate() {
  // Blocks reentry while an update is being handled.
  if (m_refreshing) return;
  m_refreshing = true;
  // The state refreshes even when the unit is not ready; only the readouts wait for readiness.
  if (RefreshState() && UnitReady()) ShowState();
  // The re-read requested by Store repeats on each update until a read succeeds.
  if (m_reReadPending) {
    std::uint16_t ack = 0xFFFF;
    SEncoderPrecision block;
    if (m_prm.ReadEncoderPrecision(&ack, &block) && ack == 0) {
      m_precisionBlock = block;
      m_precision = static_cast<std::int16_t>(block.precision);
      ShowPrecision();
      m_reReadPending = false;
    }
  }
  // Started waits for the first non-zero motion state, Moving for its return to 0, which ends the
  // measurement.
  if (m_measure == EMeasure::Started && m_state.motionState != 0) {
    m_measure = EMeasure::Moving;
  } else if (m_measure == EMeasure::Moving && m_state.motionState == 0) {
    m_measure = EMeasure::Idle;
  }
  m_refreshing = false;
}

bool CEncSetupCtl::SelectSpeed(int index, std::optional<std::int32_t> specified) {
  // An index out of range changes nothing and still reports accepted.
  if (index < 0 || index >= kSpeedCount) return true;
  m_speedIndex = index;
  if (index != kSpecifiedIndex) return true;
  // A refused value still leaves the specified entry selected, with its previous speed.
  if (!specified || *specified < kSpecifiedMin || *specified > kSpecifiedMax) return false;
  m_speeds[kSpecifiedIndex] = static_cast<std::int16_t>(*specified);
  return true;
}

bool CEncSetupCtl::PreviousSpeed() {
  if (m_speedIndex <= 0) return false;
  --m_speedIndex;
  return true;
}

bool CEncSetupCtl::NextSpeed(std::optional<std::int32_t> specified, bool* specifiedRefused) {
  if (specifiedRefused != nullptr) *specifiedRefused = false;
  // The specified speed is the last entry, so Page Down stops there.
  if (m_speedIndex >= kSpecifiedIndex) return false;
  const bool taken = SelectSpeed(m_speedIndex + 1, specified);
  if (specifiedRefused != nullptr) *specifiedRefused = !taken;
  return true;
}

// Does nothing when the unit is not ready or a measurement is active; otherwise runs at the
// selected table speed.
void CEncSetupCtl::Run(std::uint8_t direction, std::uint8_t stopWhileMotion) {
  if (!UnitReady() || m_measure != EMeasure::Idle) return;
  if (m_state.motorRpm != 0) {
    // A second press of the running direction stops; the other does nothing.
    // Whether it went out shows in the readouts at the next status update.
    if (m_state.motionState == stopWhileMotion) (void)m_prm.SendMotionCommand(motion_commands::StopWinch());
    return;
  }
  (void)m_prm.SendMotionCommand(
      motion_commands::RunWinch(direction, static_cast<std::uint16_t>(m_speeds[m_speedIndex])));
}

void CEncSetupCtl::Raise() { Run(SMotionCommand::kDirRaise, 1); }
void CEncSetupCtl::Lower() { Run(SMotionCommand::kDirLower, 2); }

void CEncSetupCtl::Stop() {
  if (UnitReady()) (void)m_prm.SendMotionCommand(motion_commands::StopWinch());
  // Returns to Idle even when no stop went out.
  m_measure = EMeasure::Idle;
}

void CEncSetupCtl::ResetDepth() {
  // Refused while the winch moves or when the unit was not ready at open.
  if (!m_readyAtOpen || m_state.motionState != 0) return;
  if (m_calibration) {
    (void)m_prm.ResetEncoderCounter();  // the counter readout shows whether it took
    return;
  }
  // Without calibration the depth is zeroed by sending a copy of the last depth block with flags
  // 1.
  SDepthBlock block = m_prm.depthBlock;
  block.flags = 1;
  block.depth = 0;
  (void)m_prm.SendDepthBlock(block);  // the depth readout shows whether it took
}

void CEncSetupCtl::SetRunDirection(int comboIndex) {
  // Any index other than 1 selects lowering.
  m_distance.direction = comboIndex == 1 ? SMotionCommand::kDirRaise : SMotionCommand::kDirLower;
}

void CEncSetupCtl::SetRunSpeed(int comboIndex) {
  if (comboIndex < 0 || comboIndex >= kSpeedCount) return;
  m_runSpeedIndex = comboIndex;
  // The table value is copied now; a later specified-speed edit reaches the run only when it is
  // selected again.
  m_distance.motorRpm = static_cast<std::uint16_t>(m_speeds[comboIndex]);
}

const char* CEncSetupCtl::MeasureButtonText() const {
  return m_measure == EMeasure::Idle ? KARVO_UI_TEXT_NOOP("CEncSetupCtl", "①測距開始")
                                     : KARVO_UI_TEXT_NOOP("CEncSetupCtl", "測距中断");
}

std::int32_t CEncSetupCtl::AssumedPrecision() const {
  return m_nominal ? kNominalPrecisionUm : m_precision;
}

CEncSetupCtl::EMessage CEncSetupCtl::StartOrAbortMeasurement(std::optional<std::int32_t> length,
                                                             bool* lengthRefused) {
  if (lengthRefused != nullptr) *lengthRefused = false;
  // A press while a measurement is active aborts it instead of starting one.
  if (m_measure != EMeasure::Idle) {
    Stop();
    return EMessage::None;
  }
  // A refused length keeps the previous lengthMm, which the run then uses.
  if (!length || *length < kLengthMin || *length > kLengthMax) {
    if (lengthRefused != nullptr) *lengthRefused = true;
  } else {
    m_distance.lengthMm = static_cast<std::uint16_t>(*length);
  }
  if (!m_calibration || !UnitReady() || !WinchAtRest()) return EMessage::None;
  const std::int32_t p = AssumedPrecision();
  // 5 mm is 5000 um, 20 counts at 250 um; a precision of 0 or below gives 0 counts and
  // CannotCompute.
  if (CountsOver(p, std::int64_t{m_distance.lengthMm} * 1000) <= 0) return EMessage::CannotCompute;
  m_distance.precision = static_cast<std::uint16_t>(p);
  std::uint16_t reply = 0xFFFF;
  // Only a measurement the unit took is one to wait for.
  if (m_prm.SendDistanceMeasurement(m_distance, &reply) && reply == 0) m_measure = EMeasure::Started;
  return EMessage::None;
}

CEncSetupCtl::EMessage CEncSetupCtl::Apply(std::optional<double> measured) {
  // The negated range test also rejects NaN.
  if (!measured || !(*measured >= kMeasuredMin && *measured <= kMeasuredMax))
    return EMessage::InvalidMeasuredLength;
  const std::optional<std::int64_t> corrected = CorrectedPrecision(
      AssumedPrecision(), std::int64_t{m_distance.lengthMm} * 1000, TruncatedMicrometres(*measured));
  if (!corrected) return EMessage::CannotCompute;
  m_newPrecision = corrected;
  return EMessage::None;
}

CEncSetupCtl::EMessage CEncSetupCtl::Store(std::optional<double> precision) {
  if (!precision || !(*precision >= kNewPrecisionMin && *precision <= kNewPrecisionMax))
    return EMessage::InvalidPrecision;
  // Both the edit range and the truncation must pass: 0.2205 truncates to 220 and is kept.
  const std::optional<std::uint16_t> stored = StorablePrecision(*precision);
  if (!stored) return EMessage::InvalidPrecision;
  // Valid input is quietly not sent unless calibration, readiness, an idle measurement and a
  // resting winch all hold.
  if (!m_calibration || !UnitReady() || m_measure != EMeasure::Idle || !WinchAtRest())
    return EMessage::None;
  // Starts from the block last read so its other fields go back unchanged.
  SEncoderPrecision block = m_precisionBlock;
  block.precision = *stored;
  (void)m_prm.StoreEncoderPrecision(block);
  // Read back at the next status update, whether or not it went out.
  m_reReadPending = true;
  return EMessage::None;
}

bool CEncSetupCtl::RequestClose() {
  // Closing is allowed at once when the unit was not ready at open or is lost now.
  if (!m_readyAtOpen || UnitLost()) return true;
  RefreshState();
  if (m_measure == EMeasure::Idle && m_state.motionState == 0) return true;
  // Stop also returns the measurement to Idle, so a later request closes once the motion state
  // reads 0.
  Stop();
  return false;
}
