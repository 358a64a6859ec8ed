/*
 * Keeps the link-health flags beside the status buffer and derives staleness from heartbeat
 * changes; WatchHeartbeat runs after each status read attempt, and the readers require a valid
 * record.
 */
#include "device/link_state.h"

#include <cstring>

#include "device/elapsed.h"
#include "device/status_record.h"

// The trailing () zero-fills all 65,536 bytes, so a record that was never read fails IsValid.
CLinkState::CLinkState() : m_status(new std::uint8_t[status_record::kBufferSize]()) {}

void CLinkState::CopyForScreens(const CLinkState& from) {
  unitMatched = from.unitMatched;
  unitReady = from.unitReady;
  statusReadingEnabled = from.statusReadingEnabled;
  linkStale = from.linkStale;
  lastHeartbeat = from.lastHeartbeat;
  heartbeatChangeTime = from.heartbeatChangeTime;
  lastStatusReadTime = from.lastStatusReadTime;
  statusValid = from.statusValid;
  runLayout = from.runLayout;
  for (int i = 0; i < 3; ++i) identity[i] = from.identity[i];
  viewFlags = from.viewFlags;
  // Copies only the first 108 bytes, the record plus its extension; the line ring stays behind.
  std::memcpy(m_status.get(), from.m_status.get(), status_record::kRingOffset);
}

void CLinkState::ResetForBinding() {
  unitReady = false;
  unitMatched = false;
  linkStale = true;
  viewFlags = 3;
}

void CLinkState::WatchHeartbeat(std::uint64_t now) {
  // Without a valid read the last heartbeat is reused, so it counts as unchanged and only the
  // timeout applies.
  const std::uint16_t heartbeat =
      statusValid ? status_record::Heartbeat(m_status.get()) : lastHeartbeat;
  // A heartbeat of 0 never counts as a change. For example, if it changed at 5000 ms and has been
  // unchanged since, the link turns stale at 6000 ms.
  if (heartbeat != 0 && heartbeat != lastHeartbeat) {
    linkStale = false;
    lastHeartbeat = heartbeat;
    heartbeatChangeTime = now;
  } else if (ElapsedMs(now, heartbeatChangeTime) >= kStaleAfterMs) {
    linkStale = true;
  }
}

bool CLinkState::HasValidRecord() const {
  return statusValid && status_record::IsValid(m_status.get());
}

int CLinkState::SysStatusBit8() const {
  if (!unitReady || linkStale || !status_record::IsValid(m_status.get())) return 0;
  return (status_record::SysWord(m_status.get()) >> 8) & 1;
}
