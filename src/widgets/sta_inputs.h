#pragma once
// What the status displays read: the view's copy of the newest valid status
// record with the link flags, and the copy of the refresh before, which tells
// them what changed.
#include <cstdint>

struct SStaInputs {
  std::int32_t depth = 0;     // micrometres
  std::int32_t speed = 0;     // unit's rod speed, micrometres per second, signed
  std::uint16_t sys = 0;      // sys status word
  std::uint8_t wch = 0;       // winch status byte
  std::int16_t motorRpm = 0;  // signed
  bool linkUp = false;        // the device with the unit's identifiers is open
  bool ready = false;         // the unit answered with the expected model
  bool valid = false;         // the record is valid
  bool stale = true;          // the heartbeat stood still for 1000 ms or more

  // Bit 8 of sys, counted only on a ready, valid, fresh link.
  bool SysBit8() const { return ready && valid && !stale && (sys & 0x0100) != 0; }
  bool operator==(const SStaInputs&) const = default;
};

struct SStaSource {
  SStaInputs current;
  SStaInputs previous;
  // A new refresh: the current copy becomes the previous one.
  void Push(const SStaInputs& next) {
    previous = current;
    current = next;
  }
};
