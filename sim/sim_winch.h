#pragma once
// The winch of the simulated unit: motor, rod and encoder. The motor turns at
// an rpm that ramps toward its target; the encoder gives 360 pulses per 50
// motor revolutions; the unit's depth and rod speed count those pulses with its
// encoder step (micrometres per pulse), while the probe itself moves by the
// rod's true length per pulse (the same 250 um unless a test sets another, as
// an uncalibrated encoder would).
#include <cstdint>

class CSimWinch {
 public:
  static constexpr double kPulsesPerRpmSecond = 360.0 / 50.0 / 60.0;  // pulses/s per rpm
  static constexpr std::uint16_t kMaxRpm = 3150;
  static constexpr std::uint16_t kMoveRpm = 80;  // speed of a move by a distance

  enum EMotion : std::uint8_t { kStopped = 0, kRaising = 1, kLowering = 2 };

  // Motion command answers: 0 accepted, otherwise the reply word of the refusal.
  std::uint16_t Stop();
  std::uint16_t DirectControl();
  std::uint16_t SelectDirection(bool lowering);
  std::uint16_t SetSpeed(std::uint16_t rpm);
  std::uint16_t Run(std::uint8_t runDirection, std::uint16_t rpm);  // 1 stop, 3 lower, 4 raise
  std::uint16_t MoveBy(std::int32_t millimetres);                   // > 0 lowers
  std::uint16_t MeasureDistance(std::uint8_t direction, std::uint16_t rpm,
                                std::uint16_t lengthMm, std::uint16_t precisionUm);

  void ResetCounter();  // counter and depth to 0
  void SetDepth(std::int32_t depthUm);
  void SetEncoderStep(std::uint16_t stepUm);  // keeps the depth continuous

  // Advances the motor and rod by one step of at most a few milliseconds.
  void Step(double ms);
  // True while nothing moves or will move (the clock may jump).
  bool AtRest() const { return m_rpm == 0.0 && m_targetRpm == 0.0; }

  // Rpm change per millisecond; 0 makes speed changes instant.
  void SetRampRpmPerMs(double rpmPerMs) { m_rampRpmPerMs = rpmPerMs; }
  void SetTruePulseUm(double um) { m_truePulseUm = um; }

  std::int32_t DepthUm() const;
  std::int32_t SpeedUmPerS() const;  // signed: positive while lowering
  std::int32_t EncoderCounter() const;
  std::int16_t MotorRpm() const;     // actual, signed: positive while lowering
  std::uint16_t DriveRpm() const { return m_driven ? m_setRpm : 0; }  // 0 while not driven
  std::uint16_t SetRpm() const { return m_setRpm; }
  bool Driven() const { return m_driven; }
  bool DirectionLowering() const { return m_lowering; }
  bool InDirectControl() const { return m_direct; }
  bool MoveActive() const { return m_moveActive; }
  EMotion Motion() const;
  std::uint16_t EncoderStepUm() const { return m_stepUm; }
  // Where the probe really is (um from where it was at power-on), for the camera.
  double PositionUm() const { return (m_pulses - 0.5) * m_truePulseUm; }
  double Pulses() const { return m_pulses; }

 private:
  void Drive(bool lowering, std::uint16_t rpm);
  void StartMove(bool lowering, std::uint16_t rpm, std::int64_t pulses);
  std::int64_t WholePulses() const;

  double m_rampRpmPerMs = 4.0;
  double m_truePulseUm = 250.0;
  double m_rpm = 0.0;        // actual, signed
  double m_targetRpm = 0.0;  // signed
  // Signed pulse count, positive downwards; the rod starts in the middle of a
  // pulse so that both directions count their first pulse alike.
  double m_pulses = 0.5;
  std::uint16_t m_setRpm = 0;
  bool m_driven = false;
  bool m_lowering = false;
  bool m_direct = false;
  bool m_moveActive = false;
  double m_moveTarget = 0.0;  // pulse count where the move ends

  std::uint16_t m_stepUm = 250;
  std::int32_t m_depthBaseUm = 0;
  std::int64_t m_depthPulseBase = 0;
  std::int64_t m_counterBase = 0;
};
