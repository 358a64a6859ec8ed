/*
 * Simulates the winch as a fractional pulse count driven by a signed motor rpm. Motion commands
 * set the target rpm and the driven, direct-control and active-move states, answering 0 or 1. Step
 * ramps the rpm toward its target and integrates pulses. Depth, counter and speed are read from
 * whole pulses against bases that ResetCounter, SetDepth and SetEncoderStep move.
 */
#include "sim/sim_winch.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint16_t kAccepted = 0;
constexpr std::uint16_t kRefused = 1;
}  // namespace

std::uint16_t CSimWinch::Stop() {
  m_driven = false;
  m_direct = false;
  m_moveActive = false;
  m_targetRpm = 0.0;
  return kAccepted;
}

std::uint16_t CSimWinch::DirectControl() {
  m_direct = true;
  m_moveActive = false;
  return kAccepted;
}

std::uint16_t CSimWinch::SelectDirection(bool lowering) {
  if (m_driven || m_rpm != 0.0) return kRefused;  // never reverse a turning motor
  m_lowering = lowering;
  return kAccepted;
}

std::uint16_t CSimWinch::SetSpeed(std::uint16_t rpm) {
  rpm = std::min(rpm, kMaxRpm);
  m_setRpm = rpm;
  if (rpm == 0) {
    m_driven = false;
    m_moveActive = false;
    m_targetRpm = 0.0;
    return kAccepted;
  }
  // Without a running drive or direct control, the speed is stored and nothing starts.
  if (m_driven || m_direct) Drive(m_lowering, rpm);
  return kAccepted;
}

std::uint16_t CSimWinch::Run(std::uint8_t runDirection, std::uint16_t rpm) {
  // Code 1 stops the drive but keeps direct mode; codes 3 and 4 leave direct mode and cancel any
  // move.
  if (runDirection == 1) {
    m_driven = false;
    m_moveActive = false;
    m_targetRpm = 0.0;
    return kAccepted;
  }
  if (runDirection != 3 && runDirection != 4) return kRefused;
  m_direct = false;
  m_moveActive = false;
  rpm = std::min(rpm, kMaxRpm);
  m_setRpm = rpm;
  if (rpm == 0) {
    m_driven = false;
    m_targetRpm = 0.0;
    return kAccepted;
  }
  Drive(runDirection == 3, rpm);
  return kAccepted;
}

std::uint16_t CSimWinch::MoveBy(std::int32_t millimetres) {
  if (millimetres == 0) return kRefused;
  const bool lowering = millimetres > 0;
  // Pulses are the distance over the encoder step, truncated: 10 mm at 250 um is 40 pulses, and at
  // 300 um it is 33.
  const std::int64_t um = std::llabs(static_cast<long long>(millimetres)) * 1000;
  StartMove(lowering, kMoveRpm, um / m_stepUm);
  return kAccepted;
}

std::uint16_t CSimWinch::MeasureDistance(std::uint8_t direction, std::uint16_t rpm,
                                         std::uint16_t lengthMm, std::uint16_t precisionUm) {
  if ((direction != 3 && direction != 4) || rpm == 0 || lengthMm == 0 || precisionUm == 0)
    return kRefused;
  StartMove(direction == 3, std::min(rpm, kMaxRpm),
            std::int64_t{lengthMm} * 1000 / precisionUm);
  return kAccepted;
}

void CSimWinch::StartMove(bool lowering, std::uint16_t rpm, std::int64_t pulses) {
  m_direct = false;
  m_setRpm = rpm;
  // Ends in the middle of the last pulse, like the start.
  const double start = static_cast<double>(WholePulses()) + 0.5;
  // From 0.5, lowering 40 pulses ends at 40.5.
  m_moveTarget = lowering ? start + static_cast<double>(pulses) : start - static_cast<double>(pulses);
  m_moveActive = true;
  Drive(lowering, rpm);
}

void CSimWinch::Drive(bool lowering, std::uint16_t rpm) {
  m_lowering = lowering;
  m_driven = true;
  m_targetRpm = lowering ? rpm : -static_cast<double>(rpm);
}

void CSimWinch::ResetCounter() {
  m_counterBase = WholePulses();
  m_depthBaseUm = 0;
  m_depthPulseBase = WholePulses();
}

void CSimWinch::SetDepth(std::int32_t depthUm) {
  m_depthBaseUm = depthUm;
  m_depthPulseBase = WholePulses();
}

void CSimWinch::SetEncoderStep(std::uint16_t stepUm) {
  if (stepUm == 0) return;
  // Rebasing first keeps the depth continuous: pulses before the change count at the old step,
  // later ones at the new step.
  m_depthBaseUm = DepthUm();
  m_depthPulseBase = WholePulses();
  m_stepUm = stepUm;
}

void CSimWinch::Step(double ms) {
  if (AtRest() || ms <= 0.0) return;
  const double before = m_rpm;
  if (m_rampRpmPerMs <= 0.0) {
    m_rpm = m_targetRpm;
  } else {
    // With the default 4 rpm per ms, going from 0 to 80 rpm takes 20 ms.
    const double maxChange = m_rampRpmPerMs * ms;
    const double diff = m_targetRpm - m_rpm;
    m_rpm = std::abs(diff) <= maxChange ? m_targetRpm : m_rpm + std::copysign(maxChange, diff);
  }
  // Mean rpm over the step, so pulse counts follow the ramp.
  const double meanRpm = m_rampRpmPerMs <= 0.0 ? m_rpm : (before + m_rpm) / 2.0;
  // At 0.12 pulses per second per rpm, 80 rpm gives 9.6 pulses/s, which is 2.4 mm/s at a 250 um
  // step.
  m_pulses += meanRpm * kPulsesPerRpmSecond * ms / 1000.0;
  if (m_moveActive) {
    // The sign of the target rpm tells on which side the move target lies.
    const bool reached = m_targetRpm >= 0.0 ? m_pulses >= m_moveTarget : m_pulses <= m_moveTarget;
    if (reached) {
      // The unit brakes on the target pulse.
      m_pulses = m_moveTarget;
      m_rpm = 0.0;
      m_targetRpm = 0.0;
      m_driven = false;
      m_moveActive = false;
    }
  }
  // Clears a floating-point residue so AtRest can become true.
  if (!m_driven && m_targetRpm == 0.0 && std::abs(m_rpm) < 1e-9) m_rpm = 0.0;
}

std::int64_t CSimWinch::WholePulses() const {
  return static_cast<std::int64_t>(std::floor(m_pulses));
}

std::int32_t CSimWinch::DepthUm() const {
  // Only whole pulses since the last rebase count, each at the current encoder step.
  return static_cast<std::int32_t>(m_depthBaseUm + (WholePulses() - m_depthPulseBase) * m_stepUm);
}

std::int32_t CSimWinch::SpeedUmPerS() const {
  return static_cast<std::int32_t>(std::lround(m_rpm * kPulsesPerRpmSecond * m_stepUm));
}

std::int32_t CSimWinch::EncoderCounter() const {
  return static_cast<std::int32_t>(WholePulses() - m_counterBase);
}

std::int16_t CSimWinch::MotorRpm() const { return static_cast<std::int16_t>(std::lround(m_rpm)); }

CSimWinch::EMotion CSimWinch::Motion() const {
  if (m_rpm > 0.0) return kLowering;
  if (m_rpm < 0.0) return kRaising;
  return kStopped;
}
