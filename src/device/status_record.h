#pragma once
// The unit's status record (92 bytes), its 16-byte extension (the line-ring
// header) and the ring of 30 developed lines, as they sit in the status
// buffer. The record and the extension are converted to host order in place
// after each read; the ring slots stay big-endian for their readers.
#include <cstddef>
#include <cstdint>

#include "device/smpl_cir_param.h"

namespace status_record {

constexpr std::size_t kBufferSize = 65536;
constexpr std::size_t kRecordSize = 92;
constexpr std::size_t kExtensionOffset = 92;
constexpr std::size_t kExtensionSize = 16;
constexpr std::size_t kRingOffset = 108;
constexpr std::size_t kRingSlots = 30;
constexpr std::size_t kSlotSize = 2170;
constexpr std::size_t kRingEnd = kRingOffset + kRingSlots * kSlotSize;  // 65,208

constexpr std::uint16_t kTypePlain = 0x1001;
constexpr std::uint16_t kTypeWithRing = 0x1002;
constexpr std::uint16_t kStartMarker = 0xC33C;
constexpr std::uint16_t kEndMarker = 0xA55A;
constexpr std::uint16_t kRingMarker = 0x3CC3;

// Field offsets inside the record.
constexpr std::size_t kOffType = 0;
constexpr std::size_t kOffStartMarker = 2;
constexpr std::size_t kOffHeartbeat = 4;
constexpr std::size_t kOffDepth = 6;       // signed 32-bit, micrometres
constexpr std::size_t kOffSpeed = 10;      // signed 32-bit, micrometres per second
constexpr std::size_t kOffSys = 22;        // sys status word
constexpr std::size_t kOffWch = 26;        // winch status byte
constexpr std::size_t kOffDrive = 28;      // winch drive value
constexpr std::size_t kOffMotorRpm = 42;   // signed 16-bit
constexpr std::size_t kOffWord46 = 46;
constexpr std::size_t kOffEncoder = 48;    // 14 bytes, layout A only
constexpr std::size_t kOffSignal = 62;     // 6 bytes, layout A only
constexpr std::size_t kOffSmplCir = 68;    // 12 bytes, layout A only
constexpr std::size_t kOffEndMarker = 90;

// Converts bytes 0..91 in place: layout A (run layout off) or B (on, bytes
// 48..89 left as received).
void ConvertRecord(std::uint8_t* record, bool runLayout);
// Converts the 16-byte extension in place.
void ConvertExtension(std::uint8_t* extension);

// Host-order field readers for a converted record.
std::uint16_t Type(const std::uint8_t* record);
std::uint16_t Heartbeat(const std::uint8_t* record);
std::int32_t Depth(const std::uint8_t* record);
std::int32_t Speed(const std::uint8_t* record);
std::uint16_t SysWord(const std::uint8_t* record);
std::uint8_t WchByte(const std::uint8_t* record);
std::uint16_t DriveValue(const std::uint8_t* record);
std::int16_t MotorRpm(const std::uint8_t* record);
std::uint16_t Word(const std::uint8_t* record, std::size_t offset);

// The record's fields by name, from a converted record. The encoder block,
// the signal record and the sample circle hold only in layout A (outside a run).
struct SStatus {
  std::int32_t depth = 0;        // micrometres
  std::int32_t speed = 0;        // micrometres per second, signed
  std::uint16_t sys = 0;         // sys status word
  std::uint8_t wch = 0;          // winch status byte
  std::uint16_t drive = 0;       // winch drive word: not 0 while driven
  std::int16_t motorRpm = 0;
  std::uint16_t winchAlarm = 0;  // word 46: not 0 on a winch alarm
  struct SEncoder {
    std::uint16_t stamp = 0;     // changes with a new encoder setting
    std::int32_t depth = 0;      // bytes 52..55
    std::uint16_t step = 0;      // micrometres per pulse
    std::uint16_t word58 = 0;
    std::uint16_t word60 = 0;
  } encoder;
  std::uint16_t signalStamp = 0;
  std::uint8_t signalBytes[4] = {};
  SmplCirParam circle;           // its stamp announces a new circle

  static constexpr std::uint8_t kWchLowering = 0x40;
  static constexpr std::uint8_t kWchRunning = 0x80;
  bool Lowering() const { return (wch & kWchLowering) != 0; }
  bool Running() const { return (wch & kWchRunning) != 0; }
  // Drive word or motor speed not 0.
  bool WinchMoving() const { return drive != 0 || motorRpm != 0; }
};
SStatus Decode(const std::uint8_t* record);

// Type 0x1001/0x1002, heartbeat non-zero, both markers right.
bool IsValid(const std::uint8_t* record);

// The line-ring header, read from a converted extension.
struct SLineRingHeader {
  std::uint16_t word0 = 0;
  std::uint16_t slotCount = 0;
  std::uint16_t nextSlot = 0;
  std::int32_t lineTotal = 0;
  std::uint32_t word10 = 0;
  std::uint16_t marker = 0;
};
SLineRingHeader ReadRingHeader(const std::uint8_t* extension);
// What a run may rely on: 30 slots, index at most 29, total not negative, marker 0x3CC3.
bool IsRingUsable(const SLineRingHeader& header);
// Slot i of the ring (big-endian bytes as received); nullptr for i outside 0..29.
const std::uint8_t* RingSlot(const std::uint8_t* buffer, std::size_t slot);

}  // namespace status_record
