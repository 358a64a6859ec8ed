/*
 * A fixed ring of eight entries with write and read positions and a count; EnqueueMotion fills the
 * slot at the write position, while Front and PopFront consume at the read position.
 */
#include "device/ctl_cmd_cue.h"

#include <cstring>

#include "device/command_blocks.h"

void CCtlCmdCue::Clear() {
  m_write = 0;
  m_read = 0;
  m_count = 0;
}

bool CCtlCmdCue::EnqueueMotion(const SMotionCommand& command) {
  // A stop empties the ring first, so it lands in slot 0 as the only entry even when eight were
  // queued.
  if (command.IsStop()) {
    Clear();
  } else if (m_count >= kCapacity) {
    return false;
  }
  SEntry& entry = m_entries[m_write];
  entry.code = request_code::kMotion;
  entry.length = SMotionCommand::kSize;
  command.ToWire(entry.data);
  entry.stop = command.IsStop();
  // Wraps around: after slot 7 the next write goes to slot 0.
  m_write = (m_write + 1) % kCapacity;
  ++m_count;
  return true;
}

const CCtlCmdCue::SEntry* CCtlCmdCue::Front() const {
  return m_count > 0 ? &m_entries[m_read] : nullptr;
}

void CCtlCmdCue::PopFront() {
  if (m_count <= 0) return;
  m_read = (m_read + 1) % kCapacity;
  --m_count;
}
