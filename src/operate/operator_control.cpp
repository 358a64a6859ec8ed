/*
 * Holds the speed table, the level and the selected button, and turns key and button actions into
 * motion commands. Every request carries a ticket from m_nextTicket, which starts at 1, so a depth
 * ticket of 0 means no preset is pending. As the link's result sink, OnLinkResult handles only the
 * answer to the latest depth preset and ignores motion results. Commands go out only after
 * SetUnitInitialised(true), and only while a link is attached.
 */
#include "operate/operator_control.h"

#include "device/motion_commands.h"

COperatorControl::COperatorControl(IOperateScreen& screen) : m_screen(screen) {}

// Detaching clears the link's sink, so the link keeps no pointer to this object once it is gone.
COperatorControl::~COperatorControl() { AttachLink(nullptr); }

void COperatorControl::AttachLink(IOperateLink* link) {
  if (m_link != nullptr) m_link->SetResultSink(nullptr);
  m_link = link;
  if (m_link != nullptr) m_link->SetResultSink(this);
}

void COperatorControl::ResetStatus() {
  m_winch = SWinchState{};
  m_depthTicket = 0;
}

// ---- speeds ----

bool COperatorControl::SelectSpeed(int index, bool busy) {
  // Picking the button that is already selected is refused, so no repeated speed command is sent.
  if (busy || index < 0 || index >= kSpeedButtons || index == m_selected) return false;
  m_selected = index;
  if (m_initialised && m_winch.drive != 0)
    SendMotion(motion_commands::SetMotorSpeed(static_cast<std::uint16_t>(SelectedDriveSpeed())));
  return true;
}

void COperatorControl::FasterSpeed(bool busy) {
  // Indexed by the selected button: measure goes to fine, fine to low and low to high, while high
  // has no faster step.
  static constexpr int kFaster[kSpeedButtons] = {-1, kHigh, kLow, kFine};
  if (!busy && kFaster[m_selected] >= 0) SelectSpeed(kFaster[m_selected], busy);
}

void COperatorControl::SlowerSpeed(bool busy) {
  // High goes to low and low to fine, while fine and measure have no slower step. So measure is
  // reached only by selecting it.
  static constexpr int kSlower[kSpeedButtons] = {kLow, kFine, -1, -1};
  if (!busy && kSlower[m_selected] >= 0) SelectSpeed(kSlower[m_selected], busy);
}

bool COperatorControl::ChangeLevel(int delta) {
  const int level = m_level + delta;
  if (level < 0 || level >= kLevels) return false;
  m_level = level;
  // The measure entry follows the level; level 3, for example, gives 170 rpm. A winch that is
  // driven on measure gets the new speed at once.
  m_speeds[kMeasure] = kLevelRpm[static_cast<std::size_t>(m_level)];
  if (m_initialised && m_selected == kMeasure && m_winch.drive != 0)
    SendMotion(motion_commands::SetMotorSpeed(static_cast<std::uint16_t>(m_speeds[kMeasure])));
  return true;
}

void COperatorControl::CheckSpeedButton(int index) {
  if (index >= 0 && index < kSpeedButtons) m_selected = index;
}

void COperatorControl::SetSpeedEntry(int index, int rpm) {
  if (index >= 0 && index < kSpeedButtons) m_speeds[static_cast<std::size_t>(index)] = rpm;
}

int COperatorControl::SelectedDriveSpeed() const { return m_speeds[static_cast<std::size_t>(m_selected)]; }

double COperatorControl::LevelSpeedMPerMin(int level, int encoderStepUm) {
  // Level 3 at 1000 um per pulse: 170 / 50 = 3.4, times 360 = 1224, divided by 1000 gives 1.224
  // m/min.
  return kLevelRpm[static_cast<std::size_t>(level)] / 50.0 * (encoderStepUm / 1000.0 * 360.0) / 1000.0;
}

// ---- winch ----

void COperatorControl::Raise() {
  if (!m_initialised) return;
  // Raising while driven downward sends a stop. Otherwise it drives up at the selected speed, even
  // when the winch is already raising.
  if (m_winch.drive != 0 && m_winch.lowering)
    SendMotion(motion_commands::StopWinch());
  else
    SendMotion(motion_commands::RunWinch(SMotionCommand::kDirRaise, static_cast<std::uint16_t>(SelectedDriveSpeed())));
}

void COperatorControl::Lower() {
  if (!m_initialised) return;
  // Lowering while driven and not lowering, that is while raising, sends a stop. An idle or
  // lowering winch is driven down.
  if (m_winch.drive == 0 || m_winch.lowering)
    SendMotion(motion_commands::RunWinch(SMotionCommand::kDirLower, static_cast<std::uint16_t>(SelectedDriveSpeed())));
  else
    SendMotion(motion_commands::StopWinch());
}

void COperatorControl::StopWinch() {
  if (m_initialised) SendMotion(motion_commands::StopWinch());
}

void COperatorControl::StopForExit() {
  // At exit a stop goes out only when the drive word or the motor speed shows movement.
  if (m_initialised && WinchMoving()) SendMotion(motion_commands::StopWinch());
}

void COperatorControl::SendMotion(const SMotionCommand& command) {
  // Motion commands also draw from m_nextTicket, so no two requests share a ticket.
  if (m_link != nullptr) m_link->SendMotion(command, m_nextTicket++);
}

// ---- depth ----

void COperatorControl::PresetDepth(std::int32_t micrometres) {
  // Without an initialised unit or a link, the depth is taken and shown locally, and no ticket is
  // used.
  if (!m_initialised || m_link == nullptr) {
    m_winch.depth = micrometres;
    m_screen.ShowDepth(micrometres);
    return;
  }
  m_depthAsked = micrometres;
  m_depthTicket = m_nextTicket++;
  m_link->SendDepth(micrometres, m_depthTicket);
}

void COperatorControl::OnLinkResult(const SLinkResult& result) {
  // Answers to older presets are dropped, and so are answers that arrive after ResetStatus cleared
  // the ticket.
  if (result.request != SLinkResult::ERequest::Depth || result.ticket != m_depthTicket) return;
  m_depthTicket = 0;
  if (result.outcome == ELinkOutcome::Accepted) {
    m_winch.depth = m_depthAsked;
    m_screen.ShowDepth(m_depthAsked);
    return;
  }
  // When the preset was refused or not sent, the display goes back to the last known depth and the
  // operator is told.
  m_screen.ShowDepth(m_winch.depth);
  m_screen.ShowInfo(UiText("COperatorControl", kMsgDepthNotSet));
}
