#include "device/command_blocks.h"

#include <cstring>

#include "device/byte_order.h"

using byte_order::LoadBe16;
using byte_order::LoadBe32;
using byte_order::StoreBe16;
using byte_order::StoreBe32;

void SMotionCommand::ToWire(std::uint8_t out[kSize]) const {
  StoreBe16(out + 0, word0);
  out[2] = flag2;
  out[3] = subCommand;
  StoreBe16(out + 4, speed);
  StoreBe16(out + 6, word6);
  std::memcpy(out + 8, bytes8, 3);
  out[11] = direction;
  StoreBe32(out + 12, static_cast<std::uint32_t>(distance));
}

bool SMotionCommand::IsStop() const {
  switch (subCommand) {
    case kStop: return true;
    case kRunWinch: return direction == kDirStop;
    case kSetMotorSpeed: return speed == 0;
    default: return false;
  }
}

void SDepthBlock::ToWire(std::uint8_t out[kSize]) const {
  using wire_fields::Put16;
  Put16(out, Field::kWord0, word0);
  Put16(out, Field::kFlags, flags);
  wire_fields::Put32(out, Field::kDepth, static_cast<std::uint32_t>(depth));
  Put16(out, Field::kEncoderStep, encoderStep);
  Put16(out, Field::kWord10, word10);
  Put16(out, Field::kWord12, word12);
  wire_fields::Convert(out, kFields);
}

SDepthBlock SDepthBlock::FromHost(const std::uint8_t* in) {
  using wire_fields::Get16;
  SDepthBlock b;
  b.word0 = Get16(in, Field::kWord0);
  b.flags = Get16(in, Field::kFlags);
  b.depth = static_cast<std::int32_t>(wire_fields::Get32(in, Field::kDepth));
  b.encoderStep = Get16(in, Field::kEncoderStep);
  b.word10 = Get16(in, Field::kWord10);
  b.word12 = Get16(in, Field::kWord12);
  return b;
}

void SMsrParamBlock::ToWire(std::uint8_t out[kSize]) const {
  StoreBe16(out + 0, word0);
  StoreBe16(out + 2, msr);
  StoreBe32(out + 4, word4);
  StoreBe16(out + 8, recordStep);
}

void SMsrCtlBlock::ToWire(std::uint8_t out[kSize]) const {
  StoreBe16(out + 0, word0);
  StoreBe32(out + 2, word2);
  StoreBe32(out + 6, word6);
  StoreBe16(out + 10, runWord);
  StoreBe16(out + 12, word12);
}

void SSignalParam::ToWire(std::uint8_t out[kSize]) const {
  wire_fields::Put16(out, Field::kStamp, stamp);
  std::memcpy(out + Field::kByte2.offset, bytes, sizeof bytes);
  wire_fields::Convert(out, kFields);
}

SSignalParam SSignalParam::FromHost(const std::uint8_t* in) {
  SSignalParam p;
  p.stamp = wire_fields::Get16(in, Field::kStamp);
  std::memcpy(p.bytes, in + Field::kByte2.offset, sizeof p.bytes);
  return p;
}

void SEncoderPrecision::ToWire(std::uint8_t out[kSize]) const {
  StoreBe16(out + 0, word0);
  StoreBe16(out + 2, precision);
}

SEncoderPrecision SEncoderPrecision::FromWire(const std::uint8_t* in) {
  SEncoderPrecision p;
  p.word0 = LoadBe16(in + 0);
  p.precision = LoadBe16(in + 2);
  return p;
}

SEncoderState SEncoderState::FromWire(const std::uint8_t* in) {
  SEncoderState s;
  s.word0 = LoadBe16(in + 0);
  s.depth = static_cast<std::int32_t>(LoadBe32(in + 2));
  s.speed = static_cast<std::int32_t>(LoadBe32(in + 6));
  s.counter = LoadBe32(in + 10);
  s.winchStatus = in[14];
  s.motionState = in[15];
  s.motorRpm = static_cast<std::int16_t>(LoadBe16(in + 16));
  return s;
}

void SDistanceBlock::ToWire(std::uint8_t out[kSize]) const {
  StoreBe16(out + 0, word0);
  StoreBe32(out + 2, word2);
  StoreBe16(out + 6, precision);
  out[8] = direction;
  out[9] = byte9;
  StoreBe16(out + 10, motorRpm);
  StoreBe16(out + 12, lengthMm);
}
