// The motion-command builder: the 16 bytes of request 0x89 for every command
// the operator control, the frame, the run and the service dialogs send, and
// which of them the run's queue treats as a stop.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "device/motion_commands.h"

namespace {

using Wire = std::array<std::uint8_t, SMotionCommand::kSize>;

TEST(MotionCommands, BuilderBytesForEachCommand) {
  struct Case {
    const char* name;
    SMotionCommand command;
    Wire wire;
    bool stop;
  };
  using namespace motion_commands;
  // Worked values: 550 is 0x0226 in bytes 4–5, 170 is 0xAA and 3150 is 0x0C4E. The signed distance
  // sits in bytes 12–15 as two's complement, so -100 becomes FF FF FF 9C and -20 becomes FF FF FF
  // EC.
  const Case cases[] = {
      {"raise at 550", RunWinch(SMotionCommand::kDirRaise, 550), {0, 0, 0, 8, 0x02, 0x26, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0}, false},
      {"lower at 170", RunWinch(SMotionCommand::kDirLower, 170), {0, 0, 0, 8, 0x00, 0xAA, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0}, false},
      {"winch stop", StopWinch(), {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, true},
      {"select raise", SelectDirection(false), {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"select lower", SelectDirection(true), {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"direct control", DirectControl(), {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"motor speed 3150", SetMotorSpeed(3150), {0, 0, 1, 5, 0x0C, 0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {"motor stop", StopMotor(), {0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {"move down 20 mm", MoveByDistance(20), {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20}, false},
      {"move up 100 mm", MoveByDistance(-100), {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x9C}, false},
      {"move stop keeps the distance", StopMove(-20), {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xEC}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wire wire{};
    // The target starts zeroed, so every byte the expected array holds as zero must still be zero
    // after ToWire.
    c.command.ToWire(wire.data());
    EXPECT_EQ(wire, c.wire);
    // IsStop is expected true for exactly the three stop builders in the table and false for every
    // other command.
    EXPECT_EQ(c.command.IsStop(), c.stop);
  }
}

}  // namespace
