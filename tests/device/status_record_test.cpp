// The status record, extension and line-ring header: conversion and validity.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "device/byte_order.h"
#include "device/status_record.h"

namespace {

using namespace status_record;

// A big-endian record as the unit sends it.
std::array<std::uint8_t, kRecordSize + kExtensionSize> WireRecord(std::uint16_t type,
                                                                 std::uint16_t heartbeat,
                                                                 std::uint16_t start = 0xC33C,
                                                                 std::uint16_t end = 0xA55A) {
  std::array<std::uint8_t, kRecordSize + kExtensionSize> r{};
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 7 + 3);
  byte_order::StoreBe16(&r[0], type);
  byte_order::StoreBe16(&r[2], start);
  byte_order::StoreBe16(&r[4], heartbeat);
  byte_order::StoreBe32(&r[6], static_cast<std::uint32_t>(-1234567));
  byte_order::StoreBe32(&r[10], 50000);
  byte_order::StoreBe16(&r[22], 0x2D00);
  r[26] = 0xC4;
  byte_order::StoreBe16(&r[42], static_cast<std::uint16_t>(-1500));
  byte_order::StoreBe16(&r[68], 0x1234);  // circle change stamp (layout A)
  byte_order::StoreBe32(&r[52], 0xA1B2C3D4);
  byte_order::StoreBe16(&r[90], end);
  return r;
}

TEST(StatusRecord, ConvertsTheCommonFieldsInPlace) {
  auto r = WireRecord(0x1001, 0x0102);
  ConvertRecord(r.data(), false);
  EXPECT_EQ(Type(r.data()), 0x1001);
  EXPECT_EQ(Heartbeat(r.data()), 0x0102);
  EXPECT_EQ(Depth(r.data()), -1234567);
  EXPECT_EQ(Speed(r.data()), 50000);
  EXPECT_EQ(SysWord(r.data()), 0x2D00);
  EXPECT_EQ(WchByte(r.data()), 0xC4);  // single bytes unchanged
  EXPECT_EQ(MotorRpm(r.data()), -1500);
  EXPECT_TRUE(IsValid(r.data()));
}

TEST(StatusRecord, LayoutAConvertsBytes48To89AndLayoutBLeavesThem) {
  const auto wire = WireRecord(0x1001, 1);
  auto a = wire;
  ConvertRecord(a.data(), false);
  EXPECT_EQ(Decode(a.data()).circle.stamp, 0x1234);
  EXPECT_EQ(byte_order::LoadHost32(a.data() + 52), 0xA1B2C3D4u);
  EXPECT_EQ(a[64], wire[64]);  // signal bytes 64..67 are single bytes

  auto b = wire;
  ConvertRecord(b.data(), true);
  EXPECT_EQ(0, std::memcmp(b.data() + 48, wire.data() + 48, 42));
  EXPECT_EQ(Heartbeat(b.data()), 1);
  EXPECT_TRUE(IsValid(b.data()));
}

TEST(StatusRecord, ValidityRule) {
  struct Case {
    const char* name;
    std::uint16_t type, heartbeat, start, end;
    bool valid;
  };
  const Case cases[] = {
      {"plain", 0x1001, 1, 0xC33C, 0xA55A, true},
      {"with ring", 0x1002, 0xFFFF, 0xC33C, 0xA55A, true},
      {"unknown type", 0x1003, 1, 0xC33C, 0xA55A, false},
      {"heartbeat zero", 0x1001, 0, 0xC33C, 0xA55A, false},
      {"bad start marker", 0x1001, 1, 0xC33D, 0xA55A, false},
      {"bad end marker", 0x1001, 1, 0xC33C, 0xA55B, false},
      {"markers swapped", 0x1001, 1, 0xA55A, 0xC33C, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = WireRecord(c.type, c.heartbeat, c.start, c.end);
    ConvertRecord(r.data(), false);
    EXPECT_EQ(IsValid(r.data()), c.valid);
  }
}

TEST(StatusRecord, ExtensionAndRingHeader) {
  struct Case {
    const char* name;
    std::uint16_t slots, next;
    std::int32_t total;
    std::uint16_t marker;
    bool usable;
  };
  const Case cases[] = {
      {"good", 30, 29, 1000, 0x3CC3, true},
      {"first slot", 30, 0, 0, 0x3CC3, true},
      {"slot count 29", 29, 0, 0, 0x3CC3, false},
      {"index 30", 30, 30, 0, 0x3CC3, false},
      {"negative total", 30, 3, -1, 0x3CC3, false},
      {"bad marker", 30, 3, 5, 0xC33C, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t ext[kExtensionSize] = {};
    byte_order::StoreBe16(ext + 0, 0xAAAA);
    byte_order::StoreBe16(ext + 2, c.slots);
    byte_order::StoreBe16(ext + 4, c.next);
    byte_order::StoreBe32(ext + 6, static_cast<std::uint32_t>(c.total));
    byte_order::StoreBe32(ext + 10, 0x01020304);
    byte_order::StoreBe16(ext + 14, c.marker);
    ConvertExtension(ext);
    const SLineRingHeader h = ReadRingHeader(ext);
    EXPECT_EQ(h.word0, 0xAAAA);
    EXPECT_EQ(h.slotCount, c.slots);
    EXPECT_EQ(h.nextSlot, c.next);
    EXPECT_EQ(h.lineTotal, c.total);
    EXPECT_EQ(h.word10, 0x01020304u);
    EXPECT_EQ(IsRingUsable(h), c.usable);
  }
  std::vector<std::uint8_t> buffer(kBufferSize);
  EXPECT_EQ(RingSlot(buffer.data(), 0), buffer.data() + kRingOffset);
  EXPECT_EQ(RingSlot(buffer.data(), 29), buffer.data() + kRingOffset + 29 * kSlotSize);
  EXPECT_EQ(RingSlot(buffer.data(), 30), nullptr);
}

// Every field of the record in both layouts, from a wire record whose byte i is
// i: a 16-bit field at offset o reads (o << 8) | (o + 1) once converted. Layout
// B leaves bytes 48..89 as received.
struct FieldCase {
  std::size_t offset;
  std::size_t width;  // 1, 2 or 4 bytes
  std::uint32_t value;
  bool layoutAOnly;   // in bytes 48..89: converted in layout A only
};
const FieldCase kRecordFields[] = {
    {0, 2, 0x0001, false},      // record type
    {2, 2, 0x0203, false},      // start marker
    {4, 2, 0x0405, false},      // heartbeat
    {6, 4, 0x06070809, false},  // depth, micrometres
    {10, 4, 0x0A0B0C0D, false}, // rod speed, micrometres per second
    {14, 2, 0x0E0F, false},     // copied by the view with the depth
    {16, 2, 0x1011, false},     // copied by the view with the depth
    {18, 2, 0x1213, false},     // copied by the view with the depth
    {20, 1, 0x14, false},       // copied by the view
    {21, 1, 0x15, false},       // copied by the view
    {22, 2, 0x1617, false},     // sys status word
    {24, 2, 0x1819, false},     // unnamed word
    {26, 1, 0x1A, false},       // wch winch status byte
    {27, 1, 0x1B, false},       // unnamed byte
    {28, 2, 0x1C1D, false},     // winch drive value
    {30, 2, 0x1E1F, false},     // unnamed word
    {32, 1, 0x20, false},       // unnamed bytes 32..35
    {33, 1, 0x21, false},
    {34, 1, 0x22, false},
    {35, 1, 0x23, false},
    {36, 2, 0x2425, false},     // unnamed word
    {38, 1, 0x26, false},       // unnamed bytes 38, 39
    {39, 1, 0x27, false},
    {40, 2, 0x2829, false},     // unnamed word
    {42, 2, 0x2A2B, false},     // winch motor speed, rpm (signed)
    {44, 2, 0x2C2D, false},     // unnamed word
    {46, 2, 0x2E2F, false},     // read by the view
    {48, 2, 0x3031, true},      // layout A words and the 32-bit value at 52
    {50, 2, 0x3233, true},
    {52, 4, 0x34353637, true},
    {56, 2, 0x3839, true},
    {58, 2, 0x3A3B, true},
    {60, 2, 0x3C3D, true},
    {62, 2, 0x3E3F, true},      // signal record: change stamp
    {64, 1, 0x40, true},        // signal record: four single bytes
    {65, 1, 0x41, true},
    {66, 1, 0x42, true},
    {67, 1, 0x43, true},
    {68, 2, 0x4445, true},      // sample circle: change stamp
    {70, 2, 0x4647, true},      // sample circle: reserved
    {72, 2, 0x4849, true},      // sample circle: flag
    {74, 2, 0x4A4B, true},      // sample circle: centre x
    {76, 2, 0x4C4D, true},      // sample circle: centre y
    {78, 2, 0x4E4F, true},      // sample circle: diameter
    {80, 2, 0x5051, true},      // layout A words at 80..88
    {82, 2, 0x5253, true},
    {84, 2, 0x5455, true},
    {86, 2, 0x5657, true},
    {88, 2, 0x5859, true},
    {90, 2, 0x5A5B, false},     // end marker
};

std::uint32_t ReadField(const std::uint8_t* record, const FieldCase& f) {
  switch (f.width) {
    case 1: return record[f.offset];
    case 2: return byte_order::LoadHost16(record + f.offset);
    default: return byte_order::LoadHost32(record + f.offset);
  }
}

TEST(StatusRecord, EveryFieldOfBothLayouts) {
  std::array<std::uint8_t, kRecordSize> wire{};
  for (std::size_t i = 0; i < wire.size(); ++i) wire[i] = static_cast<std::uint8_t>(i);
  auto a = wire;
  ConvertRecord(a.data(), false);
  auto b = wire;
  ConvertRecord(b.data(), true);
  std::array<int, kRecordSize> covered{};
  for (const FieldCase& f : kRecordFields) {
    SCOPED_TRACE(testing::Message() << "offset " << f.offset);
    for (std::size_t i = 0; i < f.width; ++i) ++covered[f.offset + i];
    EXPECT_EQ(ReadField(a.data(), f), f.value) << "layout A";
    if (f.layoutAOnly) {
      EXPECT_EQ(0, std::memcmp(b.data() + f.offset, wire.data() + f.offset, f.width)) << "layout B";
    } else {
      EXPECT_EQ(ReadField(b.data(), f), f.value) << "layout B";
    }
  }
  for (std::size_t i = 0; i < covered.size(); ++i) EXPECT_EQ(covered[i], 1) << "byte " << i;
  // The named readers over the same bytes.
  EXPECT_EQ(Depth(a.data()), 0x06070809);
  EXPECT_EQ(Speed(a.data()), 0x0A0B0C0D);
  EXPECT_EQ(SysWord(a.data()), 0x1617);
  EXPECT_EQ(WchByte(a.data()), 0x1A);
  EXPECT_EQ(DriveValue(a.data()), 0x1C1D);
  EXPECT_EQ(MotorRpm(a.data()), 0x2A2B);
}

TEST(StatusRecord, EveryFieldOfTheExtension) {
  std::array<std::uint8_t, kExtensionSize> ext{};
  for (std::size_t i = 0; i < ext.size(); ++i) ext[i] = static_cast<std::uint8_t>(0xA0 + i);
  ConvertExtension(ext.data());
  const SLineRingHeader h = ReadRingHeader(ext.data());
  EXPECT_EQ(h.word0, 0xA0A1);          // 16-bit at 0
  EXPECT_EQ(h.slotCount, 0xA2A3);      // 16-bit at 2
  EXPECT_EQ(h.nextSlot, 0xA4A5);       // 16-bit at 4
  EXPECT_EQ(static_cast<std::uint32_t>(h.lineTotal), 0xA6A7A8A9u);  // 32-bit at 6
  EXPECT_EQ(h.word10, 0xAAABACADu);    // 32-bit at 10
  EXPECT_EQ(h.marker, 0xAEAF);         // 16-bit at 14
}

// The conversion tables hold the same fields, in order, as the wire layout
// above: the swapped words are derived from them, so a field missing, shifted
// or of the wrong width here would be swapped wrongly.
TEST(StatusRecord, FieldTablesMatchTheWireLayout) {
  std::vector<FieldCase> fromTables;
  for (const auto& f : kHeadFields) fromTables.push_back({f.offset, f.width, 0, false});
  for (const auto& f : kLayoutAFields) fromTables.push_back({f.offset, f.width, 0, true});
  for (const auto& f : kTailFields) fromTables.push_back({f.offset, f.width, 0, false});
  ASSERT_EQ(fromTables.size(), std::size(kRecordFields));
  for (std::size_t i = 0; i < fromTables.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "offset " << kRecordFields[i].offset);
    EXPECT_EQ(fromTables[i].offset, kRecordFields[i].offset);
    EXPECT_EQ(fromTables[i].width, kRecordFields[i].width);
    EXPECT_EQ(fromTables[i].layoutAOnly, kRecordFields[i].layoutAOnly);
  }
  const std::size_t extOffsets[] = {0, 2, 4, 6, 10, 14}, extWidths[] = {2, 2, 2, 4, 4, 2};
  ASSERT_EQ(kExtensionFields.size(), std::size(extOffsets));
  for (std::size_t i = 0; i < kExtensionFields.size(); ++i) {
    EXPECT_EQ(kExtensionFields[i].offset, extOffsets[i]);
    EXPECT_EQ(kExtensionFields[i].width, extWidths[i]);
  }
}

// A record as a unit sends it, big-endian, decoded into its named fields.
TEST(StatusRecord, DecodesAKnownRecordIntoNamedFields) {
  std::array<std::uint8_t, kRecordSize> r{};
  byte_order::StoreBe16(&r[0], 0x1002);
  byte_order::StoreBe16(&r[2], 0xC33C);
  byte_order::StoreBe16(&r[4], 0x0BAD);
  byte_order::StoreBe32(&r[6], static_cast<std::uint32_t>(-2500000));  // depth -2.5 m
  byte_order::StoreBe32(&r[10], static_cast<std::uint32_t>(-4000));    // raising 4 mm/s
  byte_order::StoreBe16(&r[22], 0xA100 | (1u << 10));                  // raising, bit 8, ground bits
  r[26] = 0x9C;                                                         // running, raising, bits 2-4
  byte_order::StoreBe16(&r[28], 550);                                   // drive word
  byte_order::StoreBe16(&r[42], static_cast<std::uint16_t>(-550));     // motor speed
  byte_order::StoreBe16(&r[46], 0x0020);                                // winch alarm
  // Layout A: the unit's depth block, signal record, sample circle.
  byte_order::StoreBe16(&r[48], 7);
  byte_order::StoreBe16(&r[50], 3);
  byte_order::StoreBe32(&r[52], 1234000);
  byte_order::StoreBe16(&r[56], 249);
  byte_order::StoreBe16(&r[58], 1);
  byte_order::StoreBe16(&r[60], 0);
  byte_order::StoreBe16(&r[62], 0x0A0B);
  r[64] = 1, r[65] = 2, r[66] = 3, r[67] = 200;
  const std::uint16_t circle[6] = {9, 0x5555, 1, 350, 230, 380};
  for (int i = 0; i < 6; ++i) byte_order::StoreBe16(&r[68 + 2 * i], circle[i]);
  byte_order::StoreBe16(&r[90], 0xA55A);

  ConvertRecord(r.data(), false);
  ASSERT_TRUE(IsValid(r.data()));
  const SStatus s = Decode(r.data());
  EXPECT_EQ(s.type, 0x1002);
  EXPECT_EQ(s.heartbeat, 0x0BAD);
  EXPECT_EQ(s.depth, -2500000);
  EXPECT_EQ(s.speed, -4000);
  EXPECT_EQ(s.MotionState(), 1);
  EXPECT_EQ(s.wch, 0x9C);
  EXPECT_TRUE(s.Running());
  EXPECT_FALSE(s.Lowering());
  EXPECT_EQ(s.drive, 550);
  EXPECT_EQ(s.motorRpm, -550);
  EXPECT_TRUE(s.WinchMoving());
  EXPECT_EQ(s.winchAlarm, 0x0020);
  EXPECT_EQ(s.encoder.word0, 7);
  EXPECT_EQ(s.encoder.flags, 3);
  EXPECT_EQ(s.encoder.depth, 1234000);
  EXPECT_EQ(s.EncoderPrecision(), 249);
  EXPECT_EQ(s.encoder.word10, 1);
  EXPECT_EQ(s.signal.stamp, 0x0A0B);
  EXPECT_EQ(s.signal.bytes[3], 200);
  EXPECT_EQ(s.circle.stamp, 9);
  EXPECT_EQ(s.circle.reserved, 0x5555);
  EXPECT_EQ(s.circle.centreX, 350);
  EXPECT_EQ(s.circle.centreY, 230);
  EXPECT_EQ(s.circle.diameter, 380);
}

TEST(StatusRecord, WinchMovingAndMotionState) {
  struct Case {
    const char* name;
    std::uint16_t drive;
    std::int16_t rpm;
    std::uint16_t sys;
    bool moving;
    std::uint8_t motion;
  };
  const Case cases[] = {
      {"standing", 0, 0, 0x0100, false, 0},
      {"driven, motor not yet turning", 300, 0, 0x0800, true, 2},
      {"coasting after the drive word went 0", 0, 12, 0x0400, true, 1},
      {"motor turning backwards", 0, -80, 0x0C00, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SStatus s;
    s.drive = c.drive;
    s.motorRpm = c.rpm;
    s.sys = c.sys;
    EXPECT_EQ(s.WinchMoving(), c.moving);
    EXPECT_EQ(s.MotionState(), c.motion);
  }
}

// The line's depth in a ring slot stays big-endian as received.
TEST(StatusRecord, SlotDepthReadsTheBigEndianLineDepth) {
  std::array<std::uint8_t, kSlotSize> slot{};
  for (const std::int32_t depth : {0, 250, -1, 2'000'000'000, -123456}) {
    byte_order::StoreBe32(&slot[6], static_cast<std::uint32_t>(depth));
    EXPECT_EQ(SlotDepth(slot.data()), depth);
  }
}

}  // namespace
