#pragma once
// The unit's status record (92 bytes), its 16-byte extension (the line-ring
// header) and the ring of 30 developed lines, as they sit in the status
// buffer. The record and the extension are converted to host order in place
// after each read; the ring slots stay big-endian for their readers.
//
// Each layout is one table of fields below: the conversion swaps exactly the
// words the table lists, and every reader takes its field from the same table.
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/command_blocks.h"
#include "device/smpl_cir_param.h"
#include "device/wire_fields.h"

namespace status_record {

using wire_fields::SField;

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

// The record's fields. Those without a name of their own are carried unchanged.
struct Field {
  static constexpr SField kType{0, 2}, kStartMarker{2, 2}, kHeartbeat{4, 2};
  static constexpr SField kDepth{6, 4};   // signed, micrometres
  static constexpr SField kSpeed{10, 4};  // signed, micrometres per second
  static constexpr SField kWord14{14, 2}, kWord16{16, 2}, kWord18{18, 2}, kByte20{20, 1}, kByte21{21, 1};
  static constexpr SField kSys{22, 2};    // sys status word
  static constexpr SField kWord24{24, 2};
  static constexpr SField kWch{26, 1};    // winch status byte
  static constexpr SField kByte27{27, 1};
  static constexpr SField kDrive{28, 2};  // winch drive word, also the motor speed setting
  static constexpr SField kWord30{30, 2}, kByte32{32, 1}, kByte33{33, 1}, kByte34{34, 1}, kByte35{35, 1},
      kWord36{36, 2}, kByte38{38, 1}, kByte39{39, 1}, kWord40{40, 2};
  static constexpr SField kMotorRpm{42, 2};  // signed
  static constexpr SField kWord44{44, 2};
  static constexpr SField kWinchAlarm{46, 2};  // not 0 on a winch alarm
  // Layout A only: the unit's depth block, signal record and sample circle, then five words.
  static constexpr std::size_t kEncoderBlock = 48, kSignal = 62, kSmplCir = 68;
  static constexpr SField kWord80{80, 2}, kWord82{82, 2}, kWord84{84, 2}, kWord86{86, 2}, kWord88{88, 2};
  static constexpr SField kEndMarker{90, 2};
};

// Bytes 0..47 (both layouts).
inline constexpr std::array kHeadFields{
    Field::kType,   Field::kStartMarker, Field::kHeartbeat, Field::kDepth,      Field::kSpeed,  Field::kWord14,
    Field::kWord16, Field::kWord18,      Field::kByte20,    Field::kByte21,     Field::kSys,    Field::kWord24,
    Field::kWch,    Field::kByte27,      Field::kDrive,     Field::kWord30,     Field::kByte32, Field::kByte33,
    Field::kByte34, Field::kByte35,      Field::kWord36,    Field::kByte38,     Field::kByte39, Field::kWord40,
    Field::kMotorRpm, Field::kWord44,    Field::kWinchAlarm};
// Bytes 48..89 in layout A (outside a run); layout B leaves them as received.
inline constexpr auto kLayoutAFields = wire_fields::Joined(
    wire_fields::Placed(SDepthBlock::kFields, Field::kEncoderBlock),
    wire_fields::Placed(SSignalParam::kFields, Field::kSignal),
    wire_fields::Placed(SmplCirParam::kFields, Field::kSmplCir),
    std::array<SField, 5>{Field::kWord80, Field::kWord82, Field::kWord84, Field::kWord86, Field::kWord88});
// Bytes 90..91 (both layouts).
inline constexpr std::array kTailFields{Field::kEndMarker};

static_assert(wire_fields::Tiles(kHeadFields, 0, Field::kEncoderBlock));
static_assert(wire_fields::Tiles(kLayoutAFields, Field::kEncoderBlock, Field::kEndMarker.offset));
static_assert(wire_fields::Tiles(kTailFields, Field::kEndMarker.offset, kRecordSize));

// The extension (line-ring header).
struct ExtField {
  static constexpr SField kWord0{0, 2}, kSlotCount{2, 2}, kNextSlot{4, 2}, kLineTotal{6, 4}, kWord10{10, 4},
      kMarker{14, 2};
};
inline constexpr std::array kExtensionFields{ExtField::kWord0,     ExtField::kSlotCount, ExtField::kNextSlot,
                                             ExtField::kLineTotal, ExtField::kWord10,    ExtField::kMarker};
static_assert(wire_fields::Tiles(kExtensionFields, 0, kExtensionSize));

// A ring slot, big-endian as received: three words, the line's depth, then the line.
struct SlotField {
  static constexpr SField kDepth{6, 4};  // signed, micrometres
};

// What a run saves of layout A before the run layout takes bytes 48..89 over,
// and writes back when its stream does not start: the sample circle and the
// words after it (bytes 68..89).
constexpr std::size_t kRunSavedOffset = Field::kSmplCir;
constexpr std::size_t kRunSavedSize = Field::kEndMarker.offset - kRunSavedOffset;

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

// The record's fields by name, from a converted record. The encoder block,
// the signal record and the sample circle hold only in layout A (outside a run).
struct SStatus {
  std::uint16_t type = 0;
  std::uint16_t heartbeat = 0;
  std::int32_t depth = 0;        // micrometres
  std::int32_t speed = 0;        // micrometres per second, signed
  std::uint16_t sys = 0;         // sys status word
  std::uint8_t wch = 0;          // winch status byte
  std::uint16_t drive = 0;       // winch drive word: not 0 while driven; the motor speed setting
  std::int16_t motorRpm = 0;
  std::uint16_t winchAlarm = 0;  // not 0 on a winch alarm
  SDepthBlock encoder;           // the unit's depth block; its word 0 changes with a new setting
  SSignalParam signal;           // its stamp announces new signal settings
  SmplCirParam circle;           // its stamp announces a new circle

  static constexpr std::uint8_t kWchLowering = 0x40;
  static constexpr std::uint8_t kWchRunning = 0x80;
  bool Lowering() const { return (wch & kWchLowering) != 0; }
  bool Running() const { return (wch & kWchRunning) != 0; }
  // Drive word or motor speed not 0.
  bool WinchMoving() const { return drive != 0 || motorRpm != 0; }
  // Sys bits 10-11: 0 stopped, 1 raising, 2 lowering.
  std::uint8_t MotionState() const { return static_cast<std::uint8_t>((sys >> 10) & 3); }
  // The unit's encoder precision (micrometres per count), layout A.
  std::uint16_t EncoderPrecision() const { return encoder.encoderStep; }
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
// The depth of the line in a slot, micrometres.
std::int32_t SlotDepth(const std::uint8_t* slot);

}  // namespace status_record
