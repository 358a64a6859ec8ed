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
                                                                 std::uint16_t start = kStartMarker,
                                                                 std::uint16_t end = kEndMarker) {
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
  auto r = WireRecord(kTypePlain, 0x0102);
  ConvertRecord(r.data(), false);
  EXPECT_EQ(Type(r.data()), kTypePlain);
  EXPECT_EQ(Heartbeat(r.data()), 0x0102);
  EXPECT_EQ(Depth(r.data()), -1234567);
  EXPECT_EQ(Speed(r.data()), 50000);
  EXPECT_EQ(SysWord(r.data()), 0x2D00);
  EXPECT_EQ(WchByte(r.data()), 0xC4);  // single bytes unchanged
  EXPECT_EQ(MotorRpm(r.data()), -1500);
  EXPECT_TRUE(IsValid(r.data()));
}

TEST(StatusRecord, LayoutAConvertsBytes48To89AndLayoutBLeavesThem) {
  const auto wire = WireRecord(kTypePlain, 1);
  auto a = wire;
  ConvertRecord(a.data(), false);
  EXPECT_EQ(Word(a.data(), kOffSmplCir), 0x1234);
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
      {"plain", kTypePlain, 1, kStartMarker, kEndMarker, true},
      {"with ring", kTypeWithRing, 0xFFFF, kStartMarker, kEndMarker, true},
      {"unknown type", 0x1003, 1, kStartMarker, kEndMarker, false},
      {"heartbeat zero", kTypePlain, 0, kStartMarker, kEndMarker, false},
      {"bad start marker", kTypePlain, 1, 0xC33D, kEndMarker, false},
      {"bad end marker", kTypePlain, 1, kStartMarker, 0xA55B, false},
      {"markers swapped", kTypePlain, 1, kEndMarker, kStartMarker, false},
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
      {"good", 30, 29, 1000, kRingMarker, true},
      {"first slot", 30, 0, 0, kRingMarker, true},
      {"slot count 29", 29, 0, 0, kRingMarker, false},
      {"index 30", 30, 30, 0, kRingMarker, false},
      {"negative total", 30, 3, -1, kRingMarker, false},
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

}  // namespace
