#pragma once
// The faults of the simulated unit written as text, so they can be switched
// from outside the code ("karvo --sim --sim-faults PLAN"). A plan is a
// comma-separated list of items:
//
//   ITEM     = FAULT [ "=" VALUE ] [ "@" TIME ] [ "+" DURATION ]
//   TIME     = a whole number with its unit: 1500ms, 20s, 2m
//
// An item switches its fault on at TIME (0 when left out: from the start, on
// the clock the schedule is given) and, with "+DURATION", off again after that
// long; without a duration it stays on. "replug@TIME" plugs the unit back in.
//
//   unplug                 the unit is off the bus (unplug@20s+5s: back at 25 s)
//   replug@TIME            the unit comes back
//   refuse[=CODE]          acknowledge words refuse request CODE (hex: 0x81), any without one
//   reject[=CODE]          reply words refuse command CODE: it arrived but the unit does not act
//   timeout[=EP]           transfers time out on EP (ctrl, 01, 81, 86), all four without one
//   short-reads[=EP]       transfers on EP move half their bytes (01, 81, 86; default 86)
//   frozen-heartbeat       the heartbeat stops changing
//   corrupt-status         status records go out with a broken end marker
//   fast-lines[=N]         N extra lines on every status read of a measurement after its first (default 5)
//   capture-not-ready      the capture state answers "not ready"
//   wrong-model            the identity reply carries another model code
//   winch-alarm[=WORD]     the winch alarm word (hex, default 0x0001) and winch bit 2 of the wch byte
//   mains-off              the PC runs on its battery
//   battery-low            the PC's battery is nearly empty
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ESimFault : std::uint8_t {
  Unplug,
  Refuse,
  Reject,
  Timeout,
  ShortReads,
  FrozenHeartbeat,
  CorruptStatus,
  FastLines,
  CaptureNotReady,
  WrongModel,
  WinchAlarm,
  MainsOff,
  BatteryLow,
};
inline constexpr int kSimFaultCount = static_cast<int>(ESimFault::BatteryLow) + 1;

// The name a fault has in a plan ("unplug", "short-reads", ...).
const char* SimFaultName(ESimFault fault);

// One fault with its value: a request code (refuse, reject; 0 = any), an
// endpoint (timeout, short-reads; kAllEndpoints = every one), a line count
// (fast-lines) or an alarm word (winch-alarm).
struct SSimFaultSetting {
  static constexpr std::uint16_t kAllEndpoints = 0xFFFF;
  ESimFault fault = ESimFault::Unplug;
  std::uint16_t value = 0;
  bool operator==(const SSimFaultSetting&) const = default;
};

// The value a fault takes when the plan gives none.
SSimFaultSetting DefaultSimFaultSetting(ESimFault fault);

struct SSimFaultEvent {
  std::uint64_t atMs = 0;  // from the schedule's start
  SSimFaultSetting setting;
  bool on = true;
  bool operator==(const SSimFaultEvent&) const = default;
};

// The switchings of a plan, in time order (items at the same time keep their order).
struct SSimFaultPlan {
  std::vector<SSimFaultEvent> events;
};

enum class ESimFaultPlanError : std::uint8_t {
  EmptyItem,         // ",," or a plan that is empty
  UnknownFault,      // the name is none of the faults
  ValueNotTaken,     // "frozen-heartbeat=3": the fault has no value
  BadValue,          // "refuse=0x1FF", "timeout=77", "fast-lines=0"
  BadTime,           // "@20", "@soon", "@-3s"
  BadDuration,       // "+0s", "+x"
  TimeNeeded,        // "replug" without "@TIME"
  DurationNotTaken,  // "replug@5s+1s"
  TrailingText,      // "unplug@5s junk"
};

// What is wrong and where: the item and the part of it that is bad.
struct SSimFaultPlanError {
  ESimFaultPlanError kind = ESimFaultPlanError::EmptyItem;
  std::string item;  // the whole item as written
  std::string part;  // the bad part of it (the name, the value, the time, ...)
  // One line for the user, e.g. `"timeout=77": unknown endpoint "77" (ctrl, 01, 81 or 86)`.
  std::string Message() const;
};

// Parses text into plan; false with error set when a part is bad (plan is then empty).
[[nodiscard]] bool ParseSimFaultPlan(std::string_view text, SSimFaultPlan& plan,
                                     SSimFaultPlanError& error);
