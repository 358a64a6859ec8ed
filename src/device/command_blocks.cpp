/*
 * Each request block is serialised by putting its host-order fields at the offsets in its Field
 * table, then converting the whole block to big-endian in one wire_fields::Convert pass over
 * kFields; replies go the other way through HostCopy. FromHost readers expect bytes already
 * converted, as in the status record, while FromWire readers take raw wire bytes and leave them
 * untouched. Signed depth, speed, distance and rpm travel as the bit patterns of their unsigned
 * fields.
 */
#include "device/command_blocks.h"

#include <array>
#include <cstring>

using wire_fields::Get16;
using wire_fields::Get32;
using wire_fields::Get8;
using wire_fields::Put16;
using wire_fields::Put32;
using wire_fields::Put8;

namespace {

// A host-order copy of a big-endian block, for reading its fields by name.
template <std::size_t Size, std::size_t N>
std::array<std::uint8_t, Size> HostCopy(const std::uint8_t* in, const std::array<wire_fields::SField, N>& fields) {
  // memcpy fills every byte, so in must hold at least Size bytes.
  std::array<std::uint8_t, Size> host;
  std::memcpy(host.data(), in, Size);
  // The same table serves both directions because the conversion is a swap.
  wire_fields::Convert(host.data(), fields);
  return host;
}

}  // namespace

void SMotionCommand::ToWire(std::uint8_t out[kSize]) const {
  // Every Put must precede Convert: fields are written in host order and swapped all at once at
  // the end.
  Put16(out, Field::kWord0, word0);
  Put8(out, Field::kFlag2, flag2);
  Put8(out, Field::kSubCommand, subCommand);
  Put16(out, Field::kSpeed, speed);
  Put16(out, Field::kWord6, word6);
  // The three bytes from offset 8 cover kByte8, kByte9 and kByte10, which get no Put8 of their
  // own.
  std::memcpy(out + Field::kByte8.offset, bytes8, sizeof bytes8);
  Put8(out, Field::kDirection, direction);
  Put32(out, Field::kDistance, static_cast<std::uint32_t>(distance));
  wire_fields::Convert(out, kFields);
}

// For example sub-command 8 towards direction 3 is no stop, and sub-command 5 with speed 0 is one;
// every other sub-command, kMoveByDistance with distance 0 included, returns false.
bool SMotionCommand::IsStop() const {
  switch (subCommand) {
    case kStop: return true;
    case kRunWinch: return direction == kDirStop;
    case kSetMotorSpeed: return speed == 0;
    default: return false;
  }
}

void SDepthBlock::ToWire(std::uint8_t out[kSize]) const {
  Put16(out, Field::kWord0, word0);
  Put16(out, Field::kFlags, flags);
  // A negative depth keeps its bits: -250 is sent as 0xFFFFFF06 and read back as -250 by the cast
  // in FromHost.
  Put32(out, Field::kDepth, static_cast<std::uint32_t>(depth));
  Put16(out, Field::kEncoderStep, encoderStep);
  Put16(out, Field::kWord10, word10);
  Put16(out, Field::kWord12, word12);
  wire_fields::Convert(out, kFields);
}

// No conversion is done here; raw wire bytes would give byte-swapped words on a little-endian
// host.
SDepthBlock SDepthBlock::FromHost(const std::uint8_t* in) {
  SDepthBlock b;
  b.word0 = Get16(in, Field::kWord0);
  b.flags = Get16(in, Field::kFlags);
  b.depth = static_cast<std::int32_t>(Get32(in, Field::kDepth));
  b.encoderStep = Get16(in, Field::kEncoderStep);
  b.word10 = Get16(in, Field::kWord10);
  b.word12 = Get16(in, Field::kWord12);
  return b;
}

void SMsrParamBlock::ToWire(std::uint8_t out[kSize]) const {
  Put16(out, Field::kWord0, word0);
  Put16(out, Field::kMsr, msr);
  Put32(out, Field::kWord4, word4);
  Put16(out, Field::kRecordStep, recordStep);
  wire_fields::Convert(out, kFields);
}

void SMsrCtlBlock::ToWire(std::uint8_t out[kSize]) const {
  Put16(out, Field::kWord0, word0);
  Put32(out, Field::kWord2, word2);
  Put32(out, Field::kWord6, word6);
  Put16(out, Field::kRunWord, runWord);
  Put16(out, Field::kWord12, word12);
  wire_fields::Convert(out, kFields);
}

void SSignalParam::ToWire(std::uint8_t out[kSize]) const {
  Put16(out, Field::kStamp, stamp);
  // The four bytes from offset 2 cover kByte2 through kByte5.
  std::memcpy(out + Field::kByte2.offset, bytes, sizeof bytes);
  wire_fields::Convert(out, kFields);
}

SSignalParam SSignalParam::FromHost(const std::uint8_t* in) {
  SSignalParam p;
  p.stamp = Get16(in, Field::kStamp);
  std::memcpy(p.bytes, in + Field::kByte2.offset, sizeof p.bytes);
  return p;
}

void SEncoderPrecision::ToWire(std::uint8_t out[kSize]) const {
  Put16(out, Field::kWord0, word0);
  Put16(out, Field::kPrecision, precision);
  wire_fields::Convert(out, kFields);
}

SEncoderPrecision SEncoderPrecision::FromWire(const std::uint8_t* in) {
  // Requires four readable bytes at in.
  const auto host = HostCopy<kSize>(in, kFields);
  SEncoderPrecision p;
  p.word0 = Get16(host.data(), Field::kWord0);
  p.precision = Get16(host.data(), Field::kPrecision);
  return p;
}

SEncoderState SEncoderState::FromWire(const std::uint8_t* in) {
  const auto host = HostCopy<kSize>(in, kFields);
  const std::uint8_t* h = host.data();
  SEncoderState s;
  s.word0 = Get16(h, Field::kWord0);
  s.depth = static_cast<std::int32_t>(Get32(h, Field::kDepth));
  s.speed = static_cast<std::int32_t>(Get32(h, Field::kSpeed));
  s.counter = Get32(h, Field::kCounter);
  s.winchStatus = Get8(h, Field::kWinchStatus);
  s.motionState = Get8(h, Field::kMotionState);
  // The 16-bit field is read as signed, so 0xFFFF gives -1.
  s.motorRpm = static_cast<std::int16_t>(Get16(h, Field::kMotorRpm));
  return s;
}

void SDistanceBlock::ToWire(std::uint8_t out[kSize]) const {
  Put16(out, Field::kWord0, word0);
  Put32(out, Field::kWord2, word2);
  Put16(out, Field::kPrecision, precision);
  Put8(out, Field::kDirection, direction);
  Put8(out, Field::kByte9, byte9);
  Put16(out, Field::kMotorRpm, motorRpm);
  Put16(out, Field::kLengthMm, lengthMm);
  // Like the other ToWire methods, leaves out in big-endian order, ready to send.
  wire_fields::Convert(out, kFields);
}
