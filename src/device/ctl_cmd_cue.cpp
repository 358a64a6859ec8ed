#include "device/ctl_cmd_cue.h"

#include <cstring>

#include "device/command_blocks.h"

void CCtlCmdCue::Clear() {
  m_write = 0;
  m_read = 0;
  m_count = 0;
}

bool CCtlCmdCue::IsStop(const std::uint8_t wireBlock[16]) {
  switch (wireBlock[SMotionCommand::kSubCommandOffset]) {
    case SMotionCommand::kStop:
      return true;
    case SMotionCommand::kRunWinch:
      return wireBlock[11] == SMotionCommand::kDirStop;
    case SMotionCommand::kSetMotorSpeed:
      return wireBlock[4] == 0 && wireBlock[5] == 0;
    default:
      return false;
  }
}

bool CCtlCmdCue::EnqueueMotion(const std::uint8_t wireBlock[16]) {
  if (IsStop(wireBlock)) {
    Clear();
  } else if (m_count >= kCapacity) {
    return false;
  }
  SEntry& entry = m_entries[m_write];
  entry.code = request_code::kMotion;
  entry.length = SMotionCommand::kSize;
  std::memcpy(entry.data, wireBlock, SMotionCommand::kSize);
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
