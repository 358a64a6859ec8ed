/*
 * Each builder starts from a default SMotionCommand and sets only the sub-command plus the one or
 * two fields it needs; every other field keeps its default.
 */
#include "device/motion_commands.h"

namespace motion_commands {

SMotionCommand RunWinch(std::uint8_t direction, std::uint16_t speed) {
  SMotionCommand c;
  c.subCommand = SMotionCommand::kRunWinch;
  c.speed = speed;
  c.direction = direction;
  return c;
}

// A stop is a run at the stop direction with speed 0, not a sub-command of its own.
SMotionCommand StopWinch() { return RunWinch(SMotionCommand::kDirStop, 0); }

SMotionCommand SelectDirection(bool lowering) {
  SMotionCommand c;
  c.subCommand = lowering ? SMotionCommand::kSelectLower : SMotionCommand::kSelectRaise;
  return c;
}

SMotionCommand DirectControl() {
  SMotionCommand c;
  c.subCommand = SMotionCommand::kDirectControl;
  return c;
}

SMotionCommand SetMotorSpeed(std::uint16_t rpm) {
  SMotionCommand c;
  // Among these builders, only the speed setting sets this byte.
  c.flag2 = 1;
  c.subCommand = SMotionCommand::kSetMotorSpeed;
  c.speed = rpm;
  return c;
}

SMotionCommand MoveByDistance(std::int32_t distanceMm) {
  SMotionCommand c;
  c.subCommand = SMotionCommand::kMoveByDistance;
  c.distance = distanceMm;
  return c;
}

SMotionCommand StopMove(std::int32_t lastDistanceMm) {
  SMotionCommand c;
  c.subCommand = SMotionCommand::kStop;
  // The stop carries the last move's distance rather than zero.
  c.distance = lastDistanceMm;
  return c;
}

}  // namespace motion_commands
