#pragma once
// The eight-entry command queue of a measurement run: motion commands are
// queued instead of sent at once, and the parameter unit sends the oldest one
// per scheduler step; one that fails is dropped, not retried. A stop empties
// the queue first and is accepted even when it is full, so it is the next
// command on the wire: the precise move's stop (sub-command 1), the winch
// stop (sub-command 8, direction 1) and the motor stop (sub-command 5 at
// speed 0).
//
// Commands outside a run never wait here: in Polling mode a command goes out
// at once or, when the scheduler is busy (the command was given from inside a
// unit operation), is refused at once and never sent later.
#include <cstdint>

#include "device/command_blocks.h"

class CCtlCmdCue {
 public:
  static constexpr int kCapacity = 8;
  static constexpr int kDataSize = 16;
  struct SEntry {
    std::uint8_t code = 0;
    std::int32_t length = 0;
    std::uint8_t data[kDataSize] = {};
    bool stop = false;  // the typed command stops the winch or the motor
  };

  // Queues a motion command (its stop kind read from the typed command); false when full.
  bool EnqueueMotion(const SMotionCommand& command);
  // Oldest entry, or nullptr when empty.
  const SEntry* Front() const;
  // Consumes the oldest entry (delivered or not).
  void PopFront();
  int Count() const { return m_count; }
  void Clear();

 private:
  int m_write = 0;
  int m_read = 0;
  int m_count = 0;
  SEntry m_entries[kCapacity];
};
