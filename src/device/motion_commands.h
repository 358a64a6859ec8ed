#pragma once
// The motion command blocks (request 0x89) that the operator control, the
// frame, the run and the service dialogs send, built in one place so that all
// of them and their tests agree byte for byte.
#include <cstdint>

#include "device/command_blocks.h"

namespace motion_commands {

// Sub-command 8: run the winch (direction 3 lower, 4 raise) at `speed`, or stop
// (direction 1, speed 0).
SMotionCommand RunWinch(std::uint8_t direction, std::uint16_t speed);
SMotionCommand StopWinch();

// The motor test's commands: select a direction (sub-command 3 or 4), direct
// control (2), set the motor speed (5, byte 2 = 1).
SMotionCommand SelectDirection(bool lowering);
SMotionCommand DirectControl();
SMotionCommand SetMotorSpeed(std::uint16_t rpm);
// The motor's stop: speed 0 (sub-command 5).
inline SMotionCommand StopMotor() { return SetMotorSpeed(0); }

// The precise move: move by `distanceMm` (sub-command 16; negative raises),
// and its stop (sub-command 1), which carries the last move's distance along.
SMotionCommand MoveByDistance(std::int32_t distanceMm);
SMotionCommand StopMove(std::int32_t lastDistanceMm);

}  // namespace motion_commands
