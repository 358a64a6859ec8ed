#include "device/status_record.h"

#include "device/byte_order.h"

namespace status_record {
namespace {

// 16- and 32-bit fields of bytes 0..47 and 90..91 (both layouts).
constexpr std::size_t kCommon16[] = {0, 2, 4, 14, 16, 18, 22, 24, 28, 30, 36, 40, 42, 44, 46, 90};
constexpr std::size_t kCommon32[] = {6, 10};
// Layout A of bytes 48..89.
constexpr std::size_t kLayoutA16[] = {48, 50, 56, 58, 60, 62, 68, 70, 72,
                                      74, 76, 78, 80, 82, 84, 86, 88};
constexpr std::size_t kLayoutA32[] = {52};
constexpr std::size_t kExt16[] = {0, 2, 4, 14};
constexpr std::size_t kExt32[] = {6, 10};

}  // namespace

void ConvertRecord(std::uint8_t* record, bool runLayout) {
  for (std::size_t off : kCommon16) byte_order::Swap16(record + off);
  for (std::size_t off : kCommon32) byte_order::Swap32(record + off);
  if (runLayout) return;
  for (std::size_t off : kLayoutA16) byte_order::Swap16(record + off);
  for (std::size_t off : kLayoutA32) byte_order::Swap32(record + off);
}

void ConvertExtension(std::uint8_t* extension) {
  for (std::size_t off : kExt16) byte_order::Swap16(extension + off);
  for (std::size_t off : kExt32) byte_order::Swap32(extension + off);
}

std::uint16_t Word(const std::uint8_t* record, std::size_t offset) {
  return byte_order::LoadHost16(record + offset);
}
std::uint16_t Type(const std::uint8_t* record) { return Word(record, kOffType); }
std::uint16_t Heartbeat(const std::uint8_t* record) { return Word(record, kOffHeartbeat); }
std::int32_t Depth(const std::uint8_t* record) {
  return static_cast<std::int32_t>(byte_order::LoadHost32(record + kOffDepth));
}
std::int32_t Speed(const std::uint8_t* record) {
  return static_cast<std::int32_t>(byte_order::LoadHost32(record + kOffSpeed));
}
std::uint16_t SysWord(const std::uint8_t* record) { return Word(record, kOffSys); }
std::uint8_t WchByte(const std::uint8_t* record) { return record[kOffWch]; }
std::uint16_t DriveValue(const std::uint8_t* record) { return Word(record, kOffDrive); }
std::int16_t MotorRpm(const std::uint8_t* record) {
  return static_cast<std::int16_t>(Word(record, kOffMotorRpm));
}

SStatus Decode(const std::uint8_t* record) {
  SStatus s;
  s.depth = Depth(record);
  s.speed = Speed(record);
  s.sys = SysWord(record);
  s.wch = WchByte(record);
  s.drive = DriveValue(record);
  s.motorRpm = MotorRpm(record);
  s.winchAlarm = Word(record, kOffWord46);
  s.encoder.stamp = Word(record, kOffEncoder);
  s.encoder.depth = static_cast<std::int32_t>(byte_order::LoadHost32(record + kOffEncoder + 4));
  s.encoder.step = Word(record, kOffEncoder + 8);
  s.encoder.word58 = Word(record, kOffEncoder + 10);
  s.encoder.word60 = Word(record, kOffEncoder + 12);
  s.signalStamp = Word(record, kOffSignal);
  for (std::size_t i = 0; i < sizeof s.signalBytes; ++i) s.signalBytes[i] = record[kOffSignal + 2 + i];
  s.circle.stamp = Word(record, kOffSmplCir);
  s.circle.reserved = 0;
  s.circle.flag = Word(record, kOffSmplCir + 4);
  s.circle.centreX = Word(record, kOffSmplCir + 6);
  s.circle.centreY = Word(record, kOffSmplCir + 8);
  s.circle.diameter = Word(record, kOffSmplCir + 10);
  return s;
}

bool IsValid(const std::uint8_t* record) {
  const std::uint16_t type = Type(record);
  return (type == kTypePlain || type == kTypeWithRing) && Heartbeat(record) != 0 &&
         Word(record, kOffStartMarker) == kStartMarker && Word(record, kOffEndMarker) == kEndMarker;
}

SLineRingHeader ReadRingHeader(const std::uint8_t* extension) {
  SLineRingHeader h;
  h.word0 = byte_order::LoadHost16(extension + 0);
  h.slotCount = byte_order::LoadHost16(extension + 2);
  h.nextSlot = byte_order::LoadHost16(extension + 4);
  h.lineTotal = static_cast<std::int32_t>(byte_order::LoadHost32(extension + 6));
  h.word10 = byte_order::LoadHost32(extension + 10);
  h.marker = byte_order::LoadHost16(extension + 14);
  return h;
}

bool IsRingUsable(const SLineRingHeader& header) {
  return header.slotCount == kRingSlots && header.nextSlot <= kRingSlots - 1 &&
         header.lineTotal >= 0 && header.marker == kRingMarker;
}

const std::uint8_t* RingSlot(const std::uint8_t* buffer, std::size_t slot) {
  if (slot >= kRingSlots) return nullptr;
  return buffer + kRingOffset + slot * kSlotSize;
}

}  // namespace status_record
