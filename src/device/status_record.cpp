/*
 * Converts the status record and its extension in place, then reads named fields from the
 * converted bytes, while ring slots are read big-endian directly. The readers assume ConvertRecord
 * and ConvertExtension ran first. The layout A parts that Decode returns only hold when the record
 * was converted without the run layout.
 */
#include "device/status_record.h"

#include "device/byte_order.h"

namespace status_record {

using wire_fields::Get16;
using wire_fields::Get32;

void ConvertRecord(std::uint8_t* record, bool runLayout) {
  wire_fields::Convert(record, kHeadFields);
  wire_fields::Convert(record, kTailFields);
  // In the run layout bytes 48..89 stay as received, so the encoder block, signal record and
  // circle decoded from them are not in host order.
  if (!runLayout) wire_fields::Convert(record, kLayoutAFields);
}

void ConvertExtension(std::uint8_t* extension) { wire_fields::Convert(extension, kExtensionFields); }

std::uint16_t Type(const std::uint8_t* record) { return Get16(record, Field::kType); }
std::uint16_t Heartbeat(const std::uint8_t* record) { return Get16(record, Field::kHeartbeat); }
// The 32-bit value is reinterpreted as signed, so a raw value of 0xFFFFFFFF reads as -1.
std::int32_t Depth(const std::uint8_t* record) { return static_cast<std::int32_t>(Get32(record, Field::kDepth)); }
std::int32_t Speed(const std::uint8_t* record) { return static_cast<std::int32_t>(Get32(record, Field::kSpeed)); }
std::uint16_t SysWord(const std::uint8_t* record) { return Get16(record, Field::kSys); }
std::uint8_t WchByte(const std::uint8_t* record) { return wire_fields::Get8(record, Field::kWch); }
std::uint16_t DriveValue(const std::uint8_t* record) { return Get16(record, Field::kDrive); }
std::int16_t MotorRpm(const std::uint8_t* record) {
  return static_cast<std::int16_t>(Get16(record, Field::kMotorRpm));
}

SStatus Decode(const std::uint8_t* record) {
  SStatus s;
  s.type = Type(record);
  s.heartbeat = Heartbeat(record);
  s.depth = Depth(record);
  s.speed = Speed(record);
  s.sys = SysWord(record);
  s.wch = WchByte(record);
  s.drive = DriveValue(record);
  s.motorRpm = MotorRpm(record);
  s.winchAlarm = Get16(record, Field::kWinchAlarm);
  s.encoder = SDepthBlock::FromHost(record + Field::kEncoderBlock);
  s.signal = SSignalParam::FromHost(record + Field::kSignal);
  s.circle = SmplCirParam::FromHost(record + Field::kSmplCir);
  return s;
}

bool IsValid(const std::uint8_t* record) {
  const std::uint16_t type = Type(record);
  // Either record type is accepted. A zero heartbeat alone makes an otherwise correct record
  // invalid, as in the zero-filled buffer.
  return (type == kTypePlain || type == kTypeWithRing) && Heartbeat(record) != 0 &&
         Get16(record, Field::kStartMarker) == kStartMarker && Get16(record, Field::kEndMarker) == kEndMarker;
}

SLineRingHeader ReadRingHeader(const std::uint8_t* extension) {
  SLineRingHeader h;
  h.word0 = Get16(extension, ExtField::kWord0);
  h.slotCount = Get16(extension, ExtField::kSlotCount);
  h.nextSlot = Get16(extension, ExtField::kNextSlot);
  h.lineTotal = static_cast<std::int32_t>(Get32(extension, ExtField::kLineTotal));
  h.word10 = Get32(extension, ExtField::kWord10);
  h.marker = Get16(extension, ExtField::kMarker);
  return h;
}

bool IsRingUsable(const SLineRingHeader& header) {
  // Keeping nextSlot at most 29 keeps RingSlot in range for the index the unit reports. Because
  // lineTotal is read as signed, a raw value with the top bit set fails.
  return header.slotCount == kRingSlots && header.nextSlot <= kRingSlots - 1 &&
         header.lineTotal >= 0 && header.marker == kRingMarker;
}

const std::uint8_t* RingSlot(const std::uint8_t* buffer, std::size_t slot) {
  // Slot 29 starts at 108 + 29 × 2170 = 63,038 and ends at 65,208, inside the 65,536-byte buffer;
  // slot 30 is refused.
  if (slot >= kRingSlots) return nullptr;
  return buffer + kRingOffset + slot * kSlotSize;
}

std::int32_t SlotDepth(const std::uint8_t* slot) {
  // Slot bytes are never converted, so the depth is loaded big-endian here, unlike the record
  // readers above.
  return byte_order::LoadBeS32(slot + SlotField::kDepth.offset);
}

}  // namespace status_record
