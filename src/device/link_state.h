#pragma once
// The link-health flags and the shared status buffer: one per device link,
// written only inside scheduler steps on the link's side. Screens on another
// thread read a copy (CopyForScreens) taken after a step.
#include <cstdint>
#include <memory>

class CLinkState {
 public:
  CLinkState();

  bool unitMatched = false;           // a device with the unit's identifiers is open
  bool unitReady = false;             // identity answered with the expected model code
  bool statusReadingEnabled = false;  // initialisation sequence completed
  bool linkStale = true;              // heartbeat unchanged for 1000 ms, or link just (re)set
  std::uint16_t lastHeartbeat = 0;
  std::uint64_t heartbeatChangeTime = 0;
  std::uint64_t lastStatusReadTime = 0;
  bool statusValid = false;
  bool runLayout = false;             // layout B of the status record (measurement run)
  std::uint16_t identity[3] = {0, 0, 0};
  std::uint16_t viewFlags = 3;        // bit 0 maintained by the view

  // 65,536 bytes: record (0..91), extension (92..107), line ring (108..).
  std::uint8_t* StatusBuffer() { return m_status.get(); }
  const std::uint8_t* StatusBuffer() const { return m_status.get(); }

  // The flags and the status record with its extension (not the line ring) of `from`.
  void CopyForScreens(const CLinkState& from);

  // Binding at start-up: ready 0, matched 0, stale 1, view flags 3.
  void ResetForBinding();
  // Heartbeat watch after a status read attempt at `now`.
  void WatchHeartbeat(std::uint64_t now);
  // Bit 8 of the sys word when ready, valid and not stale; else 0.
  int SysStatusBit8() const;
  // The record is valid and the last read succeeded.
  bool HasValidRecord() const;

  static constexpr std::uint64_t kStaleAfterMs = 1000;

 private:
  std::unique_ptr<std::uint8_t[]> m_status;
};
