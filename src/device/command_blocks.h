#pragma once
// The request blocks exchanged with the unit, in host order, with their
// big-endian wire form. Each block's layout is one table of fields
// (wire_fields): its 16- and 32-bit fields are converted, single bytes travel
// unchanged.
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/smpl_cir_param.h"
#include "device/wire_fields.h"

namespace request_code {
constexpr std::uint8_t kIdentity = 0x10;
constexpr std::uint8_t kLinkCheck = 0x12;
constexpr std::uint8_t kStatusAvailable = 0x1A;
constexpr std::uint8_t kCaptureState = 0x1B;
constexpr std::uint8_t kPrepare = 0x1C;
constexpr std::uint8_t kReadEncoderPrecision = 0x36;
constexpr std::uint8_t kReadEncoderState = 0x37;
constexpr std::uint8_t kDepth = 0x81;
constexpr std::uint8_t kMeasurementParams = 0x82;
constexpr std::uint8_t kCircleParams = 0x83;
constexpr std::uint8_t kSignalSettings = 0x85;
constexpr std::uint8_t kStoreEncoderPrecision = 0x86;
constexpr std::uint8_t kMeasurementControl = 0x88;
constexpr std::uint8_t kMotion = 0x89;
constexpr std::uint8_t kResetEncoderCounter = 0x8B;
constexpr std::uint8_t kDistanceMeasurement = 0x8C;
}  // namespace request_code

// Request 0x89 (16 bytes).
struct SMotionCommand {
  enum SubCommand : std::uint8_t {
    kStop = 1, kDirectControl = 2, kSelectLower = 3, kSelectRaise = 4,
    kSetMotorSpeed = 5, kRunWinch = 8, kMoveByDistance = 16,
  };
  enum Direction : std::uint8_t { kDirStop = 1, kDirLower = 3, kDirRaise = 4 };
  static constexpr std::size_t kSize = 16;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kFlag2{2, 1}, kSubCommand{3, 1}, kSpeed{4, 2},
        kWord6{6, 2}, kByte8{8, 1}, kByte9{9, 1}, kByte10{10, 1}, kDirection{11, 1}, kDistance{12, 4};
  };
  static constexpr std::array<wire_fields::SField, 10> kFields{
      Field::kWord0, Field::kFlag2, Field::kSubCommand, Field::kSpeed,     Field::kWord6,
      Field::kByte8, Field::kByte9, Field::kByte10,     Field::kDirection, Field::kDistance};

  std::uint16_t word0 = 0;
  static constexpr std::uint8_t kSpeedFlag = 1;  // flag2 of kSetMotorSpeed
  std::uint8_t flag2 = 0;
  std::uint8_t subCommand = 0;
  std::uint16_t speed = 0;
  std::uint16_t word6 = 0;
  std::uint8_t bytes8[3] = {0, 0, 0};
  std::uint8_t direction = 0;    // for sub-command 8
  std::int32_t distance = 0;     // for sub-command 16
  void ToWire(std::uint8_t out[kSize]) const;
  // Stops the winch or the motor: the precise move's stop (1), the winch stop
  // (8 towards direction 1) and the motor speed 0 (5).
  bool IsStop() const;
};
static_assert(wire_fields::Tiles(SMotionCommand::kFields, 0, SMotionCommand::kSize));

// Request 0x81 (14 bytes): depth and encoder setting; the status record
// carries the unit's own copy in bytes 48..61.
struct SDepthBlock {
  static constexpr std::size_t kSize = 14;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kFlags{2, 2}, kDepth{4, 4}, kEncoderStep{8, 2},
        kWord10{10, 2}, kWord12{12, 2};
  };
  static constexpr std::array<wire_fields::SField, 6> kFields{
      Field::kWord0, Field::kFlags, Field::kDepth, Field::kEncoderStep, Field::kWord10, Field::kWord12};
  static constexpr std::uint16_t kSetDepth = 1;         // flags: take the depth
  static constexpr std::uint16_t kInitialSetting = 15;  // flags of the initialisation's depth setting
  std::uint16_t word0 = 0;
  std::uint16_t flags = 0;
  std::int32_t depth = 0;          // micrometres
  std::uint16_t encoderStep = 250; // micrometres per pulse
  std::uint16_t word10 = 1;
  std::uint16_t word12 = 0;
  void ToWire(std::uint8_t out[kSize]) const;
  // From a block already converted to host order (the status record's copy).
  static SDepthBlock FromHost(const std::uint8_t* in);
};
static_assert(wire_fields::Tiles(SDepthBlock::kFields, 0, SDepthBlock::kSize));

// Request 0x82 (10 bytes): measurement parameters.
struct SMsrParamBlock {
  static constexpr std::size_t kSize = 10;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kMsr{2, 2}, kWord4{4, 4}, kRecordStep{8, 2};
  };
  static constexpr std::array<wire_fields::SField, 4> kFields{Field::kWord0, Field::kMsr, Field::kWord4,
                                                              Field::kRecordStep};
  std::uint16_t word0 = 0;
  std::uint16_t msr = 0x0010;
  std::uint32_t word4 = 0;
  std::uint16_t recordStep = 250;  // micrometres
  void ToWire(std::uint8_t out[kSize]) const;
};
static_assert(wire_fields::Tiles(SMsrParamBlock::kFields, 0, SMsrParamBlock::kSize));

// Request 0x88 (14 bytes): measurement control.
struct SMsrCtlBlock {
  static constexpr std::size_t kSize = 14;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kWord2{2, 4}, kWord6{6, 4}, kRunWord{10, 2}, kWord12{12, 2};
  };
  static constexpr std::array<wire_fields::SField, 5> kFields{Field::kWord0, Field::kWord2, Field::kWord6,
                                                              Field::kRunWord, Field::kWord12};
  std::uint16_t word0 = 0;
  std::uint32_t word2 = 0;
  std::uint32_t word6 = 0;
  std::uint16_t runWord = 0;  // non-zero starts the measurement, 0 stops it
  std::uint16_t word12 = 0;
  void ToWire(std::uint8_t out[kSize]) const;
};
static_assert(wire_fields::Tiles(SMsrCtlBlock::kFields, 0, SMsrCtlBlock::kSize));

// The video signal settings (6 bytes; request 0x85, status bytes 62..67).
struct SSignalParam {
  static constexpr std::size_t kSize = 6;
  struct Field {
    static constexpr wire_fields::SField kStamp{0, 2}, kByte2{2, 1}, kByte3{3, 1}, kByte4{4, 1}, kByte5{5, 1};
  };
  static constexpr std::array<wire_fields::SField, 5> kFields{Field::kStamp, Field::kByte2, Field::kByte3,
                                                              Field::kByte4, Field::kByte5};
  std::uint16_t stamp = 0;
  std::uint8_t bytes[4] = {0, 2, 2, 128};
  void ToWire(std::uint8_t out[kSize]) const;
  // From a block already converted to host order (the status record's copy).
  static SSignalParam FromHost(const std::uint8_t* in);
};
static_assert(wire_fields::Tiles(SSignalParam::kFields, 0, SSignalParam::kSize));

// Reply of request 0x36 and data of request 0x86 (4 bytes).
struct SEncoderPrecision {
  static constexpr std::size_t kSize = 4;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kPrecision{2, 2};
  };
  static constexpr std::array<wire_fields::SField, 2> kFields{Field::kWord0, Field::kPrecision};
  std::uint16_t word0 = 0;
  std::uint16_t precision = 0;  // micrometres
  void ToWire(std::uint8_t out[kSize]) const;
  static SEncoderPrecision FromWire(const std::uint8_t* in);
};
static_assert(wire_fields::Tiles(SEncoderPrecision::kFields, 0, SEncoderPrecision::kSize));

// Reply of request 0x37 (18 bytes).
struct SEncoderState {
  static constexpr std::size_t kSize = 18;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kDepth{2, 4}, kSpeed{6, 4}, kCounter{10, 4},
        kWinchStatus{14, 1}, kMotionState{15, 1}, kMotorRpm{16, 2};
  };
  static constexpr std::array<wire_fields::SField, 7> kFields{
      Field::kWord0,       Field::kDepth,       Field::kSpeed,   Field::kCounter,
      Field::kWinchStatus, Field::kMotionState, Field::kMotorRpm};
  std::uint16_t word0 = 0;
  std::int32_t depth = 0;       // micrometres
  std::int32_t speed = 0;       // micrometres per second
  std::uint32_t counter = 0;
  std::uint8_t winchStatus = 0;
  std::uint8_t motionState = 0; // 0 stopped, 1 raising, 2 lowering
  std::int16_t motorRpm = 0;
  static SEncoderState FromWire(const std::uint8_t* in);
};
static_assert(wire_fields::Tiles(SEncoderState::kFields, 0, SEncoderState::kSize));

// Request 0x8C (14 bytes): distance measurement.
struct SDistanceBlock {
  static constexpr std::size_t kSize = 14;
  struct Field {
    static constexpr wire_fields::SField kWord0{0, 2}, kWord2{2, 4}, kPrecision{6, 2}, kDirection{8, 1},
        kByte9{9, 1}, kMotorRpm{10, 2}, kLengthMm{12, 2};
  };
  static constexpr std::array<wire_fields::SField, 7> kFields{
      Field::kWord0, Field::kWord2,    Field::kPrecision, Field::kDirection,
      Field::kByte9, Field::kMotorRpm, Field::kLengthMm};
  std::uint16_t word0 = 0;
  std::uint32_t word2 = 0;
  std::uint16_t precision = 0;  // micrometres
  std::uint8_t direction = 0;   // 3 lower, 4 raise
  std::uint8_t byte9 = 0;
  std::uint16_t motorRpm = 0;
  std::uint16_t lengthMm = 0;
  void ToWire(std::uint8_t out[kSize]) const;
};
static_assert(wire_fields::Tiles(SDistanceBlock::kFields, 0, SDistanceBlock::kSize));

// Request 0x8B (6 bytes, all zero).
constexpr std::size_t kCounterResetSize = 6;
