// Faults switched from outside: the plan text, its errors, and the schedule
// that plays it on a running simulated unit with the fake clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/power_status.h"
#include "device/byte_order.h"
#include "sim/sim_fault_schedule.h"
#include "sim/sim_fault_plan.h"
#include "sim/sim_fault_switch.h"
#include "sim/sim_pc_power.h"
#include "sim/sim_usb_port.h"
#include "sim_host.h"
#include "support/temp_dir.h"

namespace {

using F = ESimFault;
using E = ESimFaultPlanError;

// On and Off build one expected event: a time in milliseconds after the schedule was made, the
// fault with its value, and true to switch it on or false to switch it off; the tests compare
// parsed plans with these using ==.
SSimFaultEvent On(std::uint64_t at, F fault, std::uint16_t value) { return {at, {fault, value}, true}; }
SSimFaultEvent Off(std::uint64_t at, F fault, std::uint16_t value) { return {at, {fault, value}, false}; }

// One accepted plan text and the exact event list, in order, that it must produce.
struct SGood {
  const char* text;
  std::vector<SSimFaultEvent> events;
};

// From the cases: an item with no "@" starts at 0, and s, m and ms scale to milliseconds, so
// "1m+1500ms" gives 60000 and 61500. "+d" adds an Off at start plus d with the same value, and
// "replug" is an Off of Unplug. Values are hex with or without 0x, and a missing value takes the
// fault's default, for example 0x86 for short-reads, 5 for fast-lines and 1 for winch-alarm.
TEST(SimFaultPlan, GoodSpecsBecomeSwitchingsInTimeOrder) {
  // This is the expected value of a timeout given with no endpoint, as in "timeout@30s+2s";
  // "timeout=ctrl" gives 0x00 instead.
  const std::uint16_t all = SSimFaultSetting::kAllEndpoints;
  const SGood cases[] = {
      {"unplug@20s", {On(20000, F::Unplug, 0)}},
      {"unplug@20s,replug@25s", {On(20000, F::Unplug, 0), Off(25000, F::Unplug, 0)}},
      {"unplug@20s+5s", {On(20000, F::Unplug, 0), Off(25000, F::Unplug, 0)}},
      {"unplug", {On(0, F::Unplug, 0)}},
      {"refuse=0x81", {On(0, F::Refuse, 0x81)}},
      {"refuse=89@1m+1500ms", {On(60000, F::Refuse, 0x89), Off(61500, F::Refuse, 0x89)}},
      {"refuse", {On(0, F::Refuse, 0)}},
      {"reject=0x88", {On(0, F::Reject, 0x88)}},
      {"timeout@30s+2s", {On(30000, F::Timeout, all), Off(32000, F::Timeout, all)}},
      {"timeout=ctrl", {On(0, F::Timeout, 0x00)}},
      {"timeout=86+3s", {On(0, F::Timeout, 0x86), Off(3000, F::Timeout, 0x86)}},
      {"short-reads", {On(0, F::ShortReads, 0x86)}},
      {"short-reads=81", {On(0, F::ShortReads, 0x81)}},
      {"frozen-heartbeat@10s", {On(10000, F::FrozenHeartbeat, 0)}},
      {"corrupt-status", {On(0, F::CorruptStatus, 0)}},
      {"fast-lines", {On(0, F::FastLines, 5)}},
      {"fast-lines=40", {On(0, F::FastLines, 40)}},
      {"capture-not-ready", {On(0, F::CaptureNotReady, 0)}},
      {"wrong-model", {On(0, F::WrongModel, 0)}},
      {"winch-alarm", {On(0, F::WinchAlarm, 1)}},
      {"winch-alarm=0x8000", {On(0, F::WinchAlarm, 0x8000)}},
      {"mains-off,battery-low@2m", {On(0, F::MainsOff, 0), On(120000, F::BatteryLow, 0)}},
      // Later items can switch earlier; each keeps its place among equal times.
      {"corrupt-status@9s, unplug@3s+1s , mains-off@3s",
       {On(3000, F::Unplug, 0), On(3000, F::MainsOff, 0), Off(4000, F::Unplug, 0), On(9000, F::CorruptStatus, 0)}},
  };
  // SCOPED_TRACE names the text of the failing case. ASSERT ends the test at the first text that
  // does not parse and prints the parser's own message.
  for (const SGood& c : cases) {
    SCOPED_TRACE(c.text);
    SSimFaultPlan plan;
    SSimFaultPlanError error;
    ASSERT_TRUE(ParseSimFaultPlan(c.text, plan, error)) << error.Message();
    EXPECT_EQ(plan.events, c.events);
  }
}

// Holds a rejected text, the error kind it must give, and the piece of the text the error must
// point at.
struct SBad {
  const char* text;
  E kind;
  const char* part;  // named in the message
};

// Each text must fail, report its kind and offending piece, and leave the plan empty. The piece is
// the smallest bad part: the unknown name, the text after "=", "@" or "+", or a bare "replug",
// which needs a time.
TEST(SimFaultPlan, BadSpecsNameTheBadPart) {
  const SBad cases[] = {
      {"", E::EmptyItem, ""},
      {"unplug@20s,,replug@25s", E::EmptyItem, ""},
      {"unplug@20s,", E::EmptyItem, ""},
      {"unplg@20s", E::UnknownFault, "unplg"},
      {"unplug@20s,wobble", E::UnknownFault, "wobble"},
      {"frozen-heartbeat=3", E::ValueNotTaken, "3"},
      {"replug=1@4s", E::ValueNotTaken, "1"},
      {"refuse=0x1FF", E::BadValue, "0x1FF"},
      {"refuse=0x77", E::BadValue, "0x77"},  // no request the unit knows
      {"refuse=", E::BadValue, ""},
      {"timeout=77", E::BadValue, "77"},
      {"short-reads=ctrl", E::BadValue, "ctrl"},
      {"fast-lines=0", E::BadValue, "0"},
      {"fast-lines=lots", E::BadValue, "lots"},
      {"winch-alarm=0", E::BadValue, "0"},
      {"unplug@20", E::BadTime, "20"},
      {"unplug@soon", E::BadTime, "soon"},
      {"unplug@-3s", E::BadTime, "-3s"},
      {"unplug@", E::BadTime, ""},
      {"unplug@20s+0s", E::BadDuration, "0s"},
      {"timeout@1s+x", E::BadDuration, "x"},
      {"replug", E::TimeNeeded, "replug"},
      {"replug@5s+1s", E::DurationNotTaken, "1s"},
  };
  for (const SBad& c : cases) {
    SCOPED_TRACE(c.text);
    SSimFaultPlan plan;
    // The plan is pre-filled so that the emptiness check below shows a failed parse clears earlier
    // events instead of keeping them.
    plan.events.push_back(On(1, F::Unplug, 0));
    SSimFaultPlanError error;
    ASSERT_FALSE(ParseSimFaultPlan(c.text, plan, error));
    EXPECT_TRUE(plan.events.empty());
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.part, c.part);
    const std::string message = error.Message();
    // Only a non-empty part is looked for in the message, in double quotes; empty-item errors have
    // nothing to quote.
    if (*c.part != '\0') {
      EXPECT_NE(message.find(std::string("\"") + c.part + "\""), std::string::npos) << message;
    }
  }
}

// Each enum value's printed name must parse on its own into exactly one event carrying that
// fault's default setting. This keeps the names and defaults in step with every fault below
// kSimFaultCount.
TEST(SimFaultPlan, EveryFaultHasANameTheSpecTakes) {
  for (int i = 0; i < kSimFaultCount; ++i) {
    // The loop relies on ESimFault values running without gaps from 0 to kSimFaultCount minus 1.
    const auto fault = static_cast<ESimFault>(i);
    SCOPED_TRACE(SimFaultName(fault));
    SSimFaultPlan plan;
    SSimFaultPlanError error;
    ASSERT_TRUE(ParseSimFaultPlan(SimFaultName(fault), plan, error)) << error.Message();
    ASSERT_EQ(plan.events.size(), 1u);
    EXPECT_EQ(plan.events[0].setting, DefaultSimFaultSetting(fault));
  }
}

// A running unit on its port with the fake clock; the port's hotplug news are logged.
class SimFaultSchedule : public ::testing::Test {
 protected:
  // The clock starts at 7000, not 0. "unplug@20s" still fires after advancing 20000 (at 27000, not
  // at 26999), so plan times count from when the schedule was built.
  CFakeClock clock{7000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  SSimPcPower power;
  // Members are built in declaration order: the unit needs the clock, the port needs the unit, and
  // the switch needs port and power. Reordering them would hand over references to members not yet
  // built.
  CSimFaultSwitch faults{port, power};
  std::vector<bool> hotplug;

  // Each hotplug callback is logged in the order the port reports it, true for an arrival and
  // false for a removal.
  void SetUp() override { port.SetHotplugHandler([this](bool arrived) { hotplug.push_back(arrived); }); }

  // EXPECT is used because a gtest ASSERT cannot sit in a function that returns a value. After a
  // parse failure the plan is left empty, so the schedule is still built, with no events.
  CSimFaultSchedule Schedule(const char* text) {
    SSimFaultPlan plan;
    SSimFaultPlanError error;
    EXPECT_TRUE(ParseSimFaultPlan(text, plan, error)) << error.Message();
    return CSimFaultSchedule(plan, clock);
  }
  // A request counts as acknowledged only if the call succeeds and the big-endian reply word is 0.
  // The 0xEE fill keeps an unwritten reply from reading as 0.
  bool Acked(std::uint8_t code) {
    std::uint8_t ack[2] = {0xEE, 0xEE};
    return port.VendorRequest(code, ack) && byte_order::LoadBe16(ack) == 0;
  }
};

// The clock stops one millisecond short of each switch and then lands on it. Poll returns how many
// events it applied at that point. The unplug shows in the plug state, the hotplug log, the device
// count and the request path, and the replug leaves the schedule finished.
TEST_F(SimFaultSchedule, UnplugAndReplugHappenAtTheirTimesAsRealHotplugWould) {
  CSimFaultSchedule schedule = Schedule("unplug@20s,replug@25s");
  ASSERT_TRUE(port.Open(0));
  clock.Advance(19999);
  EXPECT_EQ(schedule.Poll(faults), 0);
  EXPECT_TRUE(port.Plugged());
  EXPECT_TRUE(Acked(0x12));

  clock.Advance(1);
  EXPECT_EQ(schedule.Poll(faults), 1);
  EXPECT_FALSE(port.Plugged());
  EXPECT_TRUE(faults.IsOn(F::Unplug));
  EXPECT_EQ(hotplug, (std::vector<bool>{false}));
  EXPECT_EQ(port.DeviceCount(), 0);
  EXPECT_FALSE(Acked(0x12));

  clock.Advance(4999);
  EXPECT_EQ(schedule.Poll(faults), 0);
  EXPECT_FALSE(port.Plugged());
  clock.Advance(1);
  EXPECT_EQ(schedule.Poll(faults), 1);
  EXPECT_TRUE(schedule.Finished());
  EXPECT_TRUE(port.Plugged());
  EXPECT_FALSE(faults.IsOn(F::Unplug));
  EXPECT_EQ(hotplug, (std::vector<bool>{false, true}));
  // The old handle stays dead; the program opens the unit again.
  EXPECT_FALSE(Acked(0x12));
  ASSERT_TRUE(port.Open(0));
  EXPECT_TRUE(Acked(0x12));
}

// Inside the window from 30000 to 32000 ms only request 0x89 goes unanswered, while request 0x12
// still passes. After the window closes, SwitchedOn reports 1.
TEST_F(SimFaultSchedule, AWindowedFaultActsOnlyInsideItsWindow) {
  CSimFaultSchedule schedule = Schedule("refuse=0x89@30s+2s");
  ASSERT_TRUE(port.Open(0));
  auto stopAnswered = [&] {
    std::uint8_t ack[2];
    return port.VendorRequest(0x89, ack) && byte_order::LoadBe16(ack) == 0;
  };
  clock.Advance(29999);
  schedule.Poll(faults);
  EXPECT_TRUE(stopAnswered());
  clock.Advance(1);
  schedule.Poll(faults);
  EXPECT_FALSE(stopAnswered());
  EXPECT_TRUE(Acked(0x12));  // other requests pass
  EXPECT_FALSE(stopAnswered());
  clock.Advance(2000);
  schedule.Poll(faults);
  EXPECT_TRUE(stopAnswered());
  EXPECT_EQ(faults.SwitchedOn(), 1);
}

// A single Poll after a 5000 ms jump applies all four events due by then, in order: 0x81 on at 1
// s, 0x81 off at 2 s, 0x86 on at 3 s, and frozen heartbeat at 4 s. Only 0x86 ends up armed.
// Corrupt-status at 90 s is still pending, so the schedule is not finished.
TEST_F(SimFaultSchedule, SeveralDueAtOncePlayInOrderOnAClockThatJumped) {
  CSimFaultSchedule schedule = Schedule("timeout=81@1s+1s,timeout=86@3s,frozen-heartbeat@4s,corrupt-status@90s");
  clock.Advance(5000);
  EXPECT_EQ(schedule.Poll(faults), 4);
  const CSimFaults& f = unit.Faults();
  EXPECT_FALSE(f.in81.timeout.Armed());
  EXPECT_TRUE(f.in86.timeout.Armed());
  EXPECT_FALSE(f.control.timeout.Armed());
  EXPECT_TRUE(f.frozenHeartbeat);
  EXPECT_FALSE(f.corruptStatus.Armed());
  EXPECT_FALSE(schedule.Finished());
}

// Each "+1s" text switches its fault on at the first Poll and off 1000 ms later. The predicate
// reads the unit's fault state, or the PC power, to show that the setting arrived there and was
// later undone. The final check shows no case left anything behind.
TEST_F(SimFaultSchedule, EachFaultReachesTheUnitAndGoesAgain) {
  const CSimFaults& f = unit.Faults();
  struct SCase {
    const char* text;
    std::function<bool()> on;
  };
  const SCase cases[] = {
      {"refuse=0x81+1s", [&] { return f.refuseAck.Armed() && f.refuseAckRequest == 0x81; }},
      {"reject=0x88+1s", [&] { return f.refuseReply.Armed() && f.refuseReplyRequest == 0x88; }},
      {"timeout+1s",
       [&] { return f.control.timeout.Armed() && f.out01.timeout.Armed() && f.in81.timeout.Armed() && f.in86.timeout.Armed(); }},
      {"short-reads=81+1s", [&] { return f.in81.shortTransfer.Armed() && !f.in86.shortTransfer.Armed(); }},
      {"frozen-heartbeat+1s", [&] { return f.frozenHeartbeat; }},
      {"corrupt-status+1s", [&] { return f.corruptStatus.Armed(); }},
      {"fast-lines=7+1s", [&] { return f.lineFlood == 7; }},
      {"capture-not-ready+1s", [&] { return f.captureNotReady.Armed(); }},
      {"wrong-model+1s", [&] { return f.wrongModel; }},
      {"winch-alarm=0x0020+1s", [&] { return f.winchAlarm == 0x0020 && (f.wchBits & 0x04) != 0; }},
      {"mains-off+1s", [&] { return power.mainsOff && power.Simulated(); }},
      {"battery-low+1s", [&] { return power.batteryLow && power.Simulated(); }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Each schedule is built after the previous case moved the clock on 1000 ms, so its events
    // still start at its own offset 0.
    CSimFaultSchedule schedule = Schedule(c.text);
    EXPECT_FALSE(c.on());
    schedule.Poll(faults);
    EXPECT_TRUE(c.on());
    clock.Advance(1000);
    schedule.Poll(faults);
    EXPECT_FALSE(c.on());
  }
  EXPECT_FALSE(f.in81.timeout.Armed() || f.in86.shortTransfer.Armed() || f.wchBits != 0 || power.Simulated());
}

// Frozen heartbeat and corrupt-status are checked through the status record itself, at the
// heartbeat word at offset 4 and the word at offset 90. Corrupt-status lasts only 100 ms, from
// 2000 to 2100.
TEST_F(SimFaultSchedule, ScheduledFaultsShowOnTheWire) {
  CSimFaultSchedule schedule = Schedule("frozen-heartbeat@1s,corrupt-status@2s+100ms");
  clock.Advance(999);
  schedule.Poll(faults);
  // At 999 ms the heartbeat is not frozen yet, so two consecutive status reads give different
  // words.
  const std::uint16_t beat0 = byte_order::LoadBe16(&SimStatus(unit)[4]);
  EXPECT_NE(byte_order::LoadBe16(&SimStatus(unit)[4]), beat0);
  clock.Advance(1);
  schedule.Poll(faults);
  const std::uint16_t beat1 = byte_order::LoadBe16(&SimStatus(unit)[4]);
  EXPECT_EQ(byte_order::LoadBe16(&SimStatus(unit)[4]), beat1);
  EXPECT_EQ(byte_order::LoadBe16(&SimStatus(unit)[90]), 0xA55A);
  clock.Advance(1000);
  schedule.Poll(faults);
  EXPECT_EQ(byte_order::LoadBe16(&SimStatus(unit)[90]), 0xA55B);
  EXPECT_EQ(byte_order::LoadBe16(&SimStatus(unit)[90]), 0xA55B);
  clock.Advance(100);
  schedule.Poll(faults);
  EXPECT_EQ(byte_order::LoadBe16(&SimStatus(unit)[90]), 0xA55A);
}

// The switch is called directly, with no schedule. Switching on the same fault with a new value
// moves the timeout from 0x81 to 0x86, and an Off given the default value clears whichever value
// is on.
TEST_F(SimFaultSchedule, ASecondValueOfTheSameFaultReplacesTheFirst) {
  faults.Set({F::Timeout, 0x81}, true);
  faults.Set({F::Timeout, 0x86}, true);
  EXPECT_FALSE(unit.Faults().in81.timeout.Armed());
  EXPECT_TRUE(unit.Faults().in86.timeout.Armed());
  faults.Set(DefaultSimFaultSetting(F::Timeout), false);  // off takes what is on
  EXPECT_FALSE(unit.Faults().in86.timeout.Armed());
  EXPECT_FALSE(faults.IsOn(F::Timeout));
}

// Each mains-off and battery-low pair is written through a file-backed supply in a temp dir and
// read back with ReadPowerStatus. Mains-off alone sets the first field to 0, and battery-low alone
// picks kLowPercent. Write returns false under a directory that does not exist.
TEST(SimPowerSupply, ThePcPowerFaultsReadBackAsThePowerState) {
  CTempDir dir;
  const CSimPowerSupply supply(dir.Folder() + "power");
  struct SCase {
    SSimPcPower power;
    PowerStatus expected;
  };
  const SCase cases[] = {
      {{false, false}, {1, CSimPowerSupply::kChargedPercent}},
      {{true, false}, {0, CSimPowerSupply::kChargedPercent}},
      {{true, true}, {0, CSimPowerSupply::kLowPercent}},
      {{false, true}, {1, CSimPowerSupply::kLowPercent}},
  };
  for (const SCase& c : cases) {
    ASSERT_TRUE(supply.Write(c.power));
    EXPECT_EQ(ReadPowerStatus(supply.Root()), c.expected);
  }
  const CSimPowerSupply unwritable("/proc/karvo-no-such-place/power");
  EXPECT_FALSE(unwritable.Write({true, false}));
}

}  // namespace
