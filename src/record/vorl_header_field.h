#pragma once
// The fields of the 512-byte record header by name: where each one lies and
// which format versions read it. The layout table in vorl_header_field.cpp is
// the only place that knows an offset; building and parsing both walk it.
#include <array>
#include <cstdint>
#include <span>

inline constexpr std::size_t kVorlHeaderSize = 512;
using VorlHeaderBlock = std::array<std::uint8_t, kVorlHeaderSize>;

enum class EVorlField : std::uint8_t {
  RunDateShort,           // yy/mm/dd
  RunTime,                // hh:mm:ss
  ShortJobName,
  ShortHoleNumber,
  LegacyRotationAngle,    // digits stored as values 0..9
  LegacyStartDepth,
  CountsPerLine,          // encoder counts per line
  FormatLetter,
  CountLength,            // length of one encoder count, mm
  Direction,              // 'D' lowered, 'U' raised
  ModeLetter,
  OperatorName,
  FixedLetter,            // always 'R'
  LegacyHoleDiameter,
  ValueAInteger,
  ReferenceAngleInteger,
  SpareThreeDigits,
  UnusedInteger,
  UnusedDecimal,
  StartDepth,
  SpareTwoDigits,
  BytesPerPixel,
  PixelsPerLine,
  PixelOrder,
  RotationAngle,
  SpareAngle,
  ModelName,
  OptionCode,
  OptionValues,           // three values side by side
  HoleDiameter,
  DsLetter,
  EncodingMark,           // 0xFF 0xFE: text fields are UTF-16LE
  HoleNumber,
  RunDate,                // yyyy/mm/dd
  ValueA,
  ReferenceAngle,
  Marker,
  Stamp,
  VersionText,
  JobName,
  ShortFields,            // 32 fields side by side
};

struct VorlFieldLayout {
  EVorlField id;
  const char* name;        // as reports name it: "pixels per line"
  std::uint16_t offset;
  std::uint16_t width;     // of one entry
  std::uint16_t count;     // entries side by side
  std::uint16_t readFrom;  // format versions whose reader takes the field
  std::uint16_t readTo;

  constexpr std::uint16_t End() const { return static_cast<std::uint16_t>(offset + width * count); }
  constexpr bool ReadIn(int version) const { return version >= readFrom && version <= readTo; }
};

// Every field, in offset order.
std::span<const VorlFieldLayout> VorlHeaderFields();
const VorlFieldLayout& VorlHeaderField(EVorlField id);

class CVorlHeader;

// Formats every field the writer writes into `block`, which the caller has
// zero-filled; the fields do not overlap, so their order does not matter.
void BuildVorlHeaderFields(const CVorlHeader& header, VorlHeaderBlock& block);
// Reads every field that format `version` reads into `header`. The encoding
// mark is taken first: the text fields depend on it.
void ParseVorlHeaderFields(const VorlHeaderBlock& block, int version, CVorlHeader& header);
