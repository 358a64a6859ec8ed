/*
 * Keeps the winch status last read from the link's record and turns the window's buttons into
 * motion commands sent through CUnitUsbPrm. Open seeds both the current and the previous status;
 * each Tick decodes the record again and compares it with the previous status to report which
 * readouts changed. Every button first clears m_lastFailed, so LastCommandFailed speaks only for
 * the latest press. Raise, Lower, Apply and Drive send nothing while recording or while the unit
 * is not ready; Stop checks only readiness.
 */
#include "service/motor_test_ctl.h"

#include <cstdio>

#include "device/link_state.h"
#include "device/motion_commands.h"
#include "device/unit_usb_prm.h"
#include "platform/ui_text.h"

CMotorTestCtl::CMotorTestCtl(CUnitUsbPrm& prm, const CLinkState& link) : m_prm(prm), m_link(link) {}

bool CMotorTestCtl::UnitReady() const { return m_link.unitReady; }

void CMotorTestCtl::TakeFromRecord() {
  m_current = status_record::Decode(m_link.StatusBuffer());
}

void CMotorTestCtl::Open(const status_record::SStatus& viewCopy) {
  if (m_link.HasValidRecord()) {
    TakeFromRecord();
  } else {
    m_current = viewCopy;
  }
  // Both start equal, so the first tick reports only what changed after opening.
  m_previous = m_current;
}

CMotorTestCtl::SChanges CMotorTestCtl::Tick(bool viewInitialised) {
  SChanges changes;
  // Re-entry guard: a nested call returns no changes instead of decoding over a tick in progress.
  if (m_ticking) return changes;
  m_ticking = true;
  if (m_link.HasValidRecord() && viewInitialised) {
    TakeFromRecord();
    changes.direction = m_previous.Lowering() != m_current.Lowering();
    changes.drive = m_previous.Running() != m_current.Running();
    changes.motor = m_previous.motorRpm != m_current.motorRpm;
    m_previous = m_current;
  }
  m_ticking = false;
  return changes;
}

std::string CMotorTestCtl::DirectionText() const {
  return Lowering() ? KARVO_UI_TEXT_NOOP("CMotorTestCtl", "降下") : KARVO_UI_TEXT_NOOP("CMotorTestCtl", "引上");
}
std::string CMotorTestCtl::DriveText() const {
  return Running() ? KARVO_UI_TEXT_NOOP("CMotorTestCtl", "作動") : KARVO_UI_TEXT_NOOP("CMotorTestCtl", "停止");
}

std::string CMotorTestCtl::MotorText() const {
  char text[24];
  std::snprintf(text, sizeof text, "%d rpm", static_cast<int>(MotorRpm()));
  return text;
}

void CMotorTestCtl::Raise(bool recording) {
  m_lastFailed = false;
  // Raise goes out only while the status shows lowering and the motor at rest; otherwise nothing
  // is sent and no failure is reported.
  if (recording || !UnitReady() || !Lowering() || MotorRpm() != 0) return;
  m_lastFailed = !m_prm.SendMotionCommand(motion_commands::SelectDirection(false));
}

void CMotorTestCtl::Lower(bool recording) {
  m_lastFailed = false;
  if (recording || !UnitReady() || Lowering() || MotorRpm() != 0) return;
  m_lastFailed = !m_prm.SendMotionCommand(motion_commands::SelectDirection(true));
}

std::optional<std::uint16_t> CMotorTestCtl::DrivingSpeed(std::optional<std::int32_t> speed,
                                                         std::optional<std::int32_t>* showSpeed) {
  if (!speed || *speed < kSpeedMin || *speed > kSpeedMax) return std::nullopt;
  std::int32_t rpm = *speed;
  // Example: 50 is sent as 80 and the edit is told to show 80; 0 stays 0 and 3150 stays 3150; an
  // unread edit or anything outside 0..3150 gives nothing.
  if (rpm > 0 && rpm < kLowestDrivingRpm) {
    rpm = kLowestDrivingRpm;
    if (showSpeed != nullptr) *showSpeed = rpm;
  }
  return static_cast<std::uint16_t>(rpm);
}

void CMotorTestCtl::Apply(bool recording, std::optional<std::int32_t> speed,
                          std::optional<std::int32_t>* showSpeed) {
  m_lastFailed = false;
  if (showSpeed != nullptr) showSpeed->reset();
  if (recording || !UnitReady()) return;
  const std::optional<std::uint16_t> rpm = DrivingSpeed(speed, showSpeed);
  if (!rpm) {
    // A refused speed puts the current setting back in the edit and sends nothing.
    if (showSpeed != nullptr) *showSpeed = SpeedSetting();
    return;
  }
  m_lastFailed = !m_prm.SendMotionCommand(motion_commands::SetMotorSpeed(*rpm));
}

void CMotorTestCtl::Drive(bool recording, std::optional<std::int32_t> speed,
                          std::optional<std::int32_t>* showSpeed) {
  m_lastFailed = false;
  if (showSpeed != nullptr) showSpeed->reset();
  if (recording || !UnitReady()) return;
  const std::optional<std::uint16_t> rpm = DrivingSpeed(speed, showSpeed);
  if (!rpm) return;
  // No speed without the direct control: the speed would drive the winch's own way.
  m_lastFailed = !m_prm.SendMotionCommand(motion_commands::DirectControl()) ||
                 !m_prm.SendMotionCommand(motion_commands::SetMotorSpeed(*rpm));
}

void CMotorTestCtl::Stop() {
  m_lastFailed = false;
  if (!UnitReady()) return;
  // The speed 0 goes out even when the direct control before it failed.
  const bool direct = Running() || m_prm.SendMotionCommand(motion_commands::DirectControl());
  const bool stopped = m_prm.SendMotionCommand(motion_commands::StopMotor());
  m_lastFailed = !direct || !stopped;
}

void CMotorTestCtl::StopOnClose() {
  if (m_link.HasValidRecord()) TakeFromRecord();
  // The record is read again first, so the stop goes out only if the unit's latest word shows the
  // drive running or the motor turning.
  if (Running() || MotorRpm() != 0) Stop();
}
