/*
 * Converts between CVorlHeader members and the 512-byte header block, driven by one constexpr
 * table, kRows. Each row pairs a field's layout (offset, width, entry count, and the versions that
 * read it) with a text format, the member it fills and a write rule. BuildVorlHeaderFields walks
 * the rows and formats each written entry with WriteEntry. ParseVorlHeaderFields first decides
 * from the encoding mark whether text fields are UTF-16LE, then reads the rows the version takes
 * with ReadEntry. A static_assert keeps the table in enum order without overlaps, so a field's
 * layout is found by indexing.
 */
#include "record/vorl_header_field.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <variant>

#include "device/byte_order.h"
#include "record/field_text.h"
#include "record/vorl_header.h"

namespace {

using namespace std::string_view_literals;
using fieldtext::ParseDecimal;
using fieldtext::ParseInteger;
using fieldtext::Trimmed;

enum class EFormat : std::uint8_t {
  Integer,      // printf integer; a double member is truncated
  Decimal,      // fixed-point: width = field width, `precision`, `plusSign`, `zeroPad`
  Letter,       // one byte as it is
  DsLetter,     // written as it is; reads 'D' as 'D', anything else as 'S'
  Text,         // ASCII, trimmed when read
  SpacedText,   // the same over a field of spaces
  CodedText,    // CP932 or, with the encoding mark, UTF-16LE
  Bytes,        // copied unchanged
  BigEndian32,
  ShortDate,    // "%02d/%02d/%02d", two-digit year
  FullDate,     // "%04d/%02d/%02d"
  Time,         // "%02d:%02d:%02d"
  DigitValues,  // sign, digits stored as values 0..9, point: read only
  EncodingMark,
};

// Only BuildVorlHeaderFields looks at this. Constant and Never rows never reach WriteEntry, and
// parsing ignores the rule.
enum class EWrite : std::uint8_t {
  Member,          // the member's value
  Constant,        // `constant`, whatever the member holds
  Never,
  WithOptionCode,  // the member, when there is an option code
};

using Member = std::variant<std::monostate, int CVorlHeader::*, double CVorlHeader::*, char CVorlHeader::*,
                            std::string CVorlHeader::*, CCnvMbcUni CVorlHeader::*, std::uint32_t CVorlHeader::*,
                            std::array<char, 8> CVorlHeader::*, VorlMarker CVorlHeader::*,
                            std::array<int, 3> CVorlHeader::*, std::array<std::string, 32> CVorlHeader::*>;

// printf is used only by Integer rows; precision, plusSign and zeroPad only by Decimal rows; and
// constant only by Constant rows.
struct FieldRow {
  VorlFieldLayout layout;
  EFormat format;
  Member member;
  EWrite write = EWrite::Member;
  const char* printf = nullptr;  // Integer
  int precision = 0;             // Decimal
  bool plusSign = false;
  bool zeroPad = false;
  std::string_view constant = {};
};

// The default read range is versions 100 to 999. A row ending at 599 is read only by older
// formats, and one starting at 600 only by newer ones.
constexpr std::uint16_t kAll = 100, kLast = 999;

// Parameters come as offset, width, from, to, count, but the struct stores count before the
// version bounds, so the braced list reorders them.
constexpr VorlFieldLayout Layout(EVorlField id, const char* name, std::uint16_t offset, std::uint16_t width,
                             std::uint16_t from = kAll, std::uint16_t to = kLast, std::uint16_t count = 1) {
  return {id, name, offset, width, count, from, to};
}

constexpr FieldRow Integer(VorlFieldLayout layout, Member member, const char* format, EWrite write = EWrite::Member) {
  return {layout, EFormat::Integer, member, write, format};
}

constexpr FieldRow Decimal(VorlFieldLayout layout, Member member, int precision, bool plusSign, bool zeroPad,
                 EWrite write = EWrite::Member) {
  return {layout, EFormat::Decimal, member, write, nullptr, precision, plusSign, zeroPad};
}

constexpr FieldRow Plain(VorlFieldLayout layout, EFormat format, Member member, EWrite write = EWrite::Member) {
  return {layout, format, member, write};
}

// The constant is copied as raw bytes. With the sv suffix, embedded NUL bytes count, so "+\0\0.\0"
// is five bytes for a five-byte field.
constexpr FieldRow Constant(VorlFieldLayout layout, EFormat format, Member member, std::string_view constant) {
  FieldRow row{layout, format, member, EWrite::Constant};
  row.constant = constant;
  return row;
}

using H = CVorlHeader;
using F = EVorlField;

// The header layout. Not listed: 96..104 (end depth, neither written nor
// read), 125..127, 157, 192..212, 265..271, 368..383 (reserved).
constexpr FieldRow kRows[] = {
    Plain(Layout(F::RunDateShort, "run date", 0, 8, kAll, 599), EFormat::ShortDate, {}),
    Plain(Layout(F::RunTime, "run time", 8, 8), EFormat::Time, {}),
    Plain(Layout(F::ShortJobName, "short job name", 16, 10), EFormat::SpacedText, &H::m_shortJob),
    Plain(Layout(F::ShortHoleNumber, "short hole number", 26, 8), EFormat::SpacedText, &H::m_shortHole),
    Constant(Layout(F::LegacyRotationAngle, "legacy rotation angle", 34, 5), EFormat::DigitValues,
             &H::m_legacyRotation, "+\0\0.\0"sv),
    Constant(Layout(F::LegacyStartDepth, "legacy start depth", 39, 8), EFormat::Decimal, &H::m_legacyStartDepth,
             "0000.000"sv),
    Integer(Layout(F::CountsPerLine, "encoder counts per line", 47, 3), &H::m_countsPerLine, "%03d"),
    Plain(Layout(F::FormatLetter, "format letter", 50, 1), EFormat::Letter, &H::m_formatLetter),
    Decimal(Layout(F::CountLength, "encoder count length", 51, 4), &H::m_countLengthMm, 2, false, false),
    Plain(Layout(F::Direction, "run direction", 55, 1), EFormat::Letter, &H::m_direction),
    Plain(Layout(F::ModeLetter, "mode letter", 56, 1), EFormat::Letter, &H::m_modeLetter),
    Plain(Layout(F::OperatorName, "operator name", 57, 10), EFormat::CodedText, &H::m_operatorName),
    Plain(Layout(F::FixedLetter, "fixed letter", 67, 1), EFormat::Letter, &H::m_fixedLetter),
    Integer(Layout(F::LegacyHoleDiameter, "legacy hole diameter", 68, 3), &H::m_legacyHoleDiameter, nullptr,
            EWrite::Never),
    Integer(Layout(F::ValueAInteger, "value A (integer)", 71, 3, kAll, 599), &H::m_valueA, "%03d"),
    Integer(Layout(F::ReferenceAngleInteger, "reference angle (integer)", 74, 3, kAll, 599), &H::m_referenceAngle,
            "%+03d"),
    Integer(Layout(F::SpareThreeDigits, "spare number", 77, 3), &H::m_spareThreeDigits, "%03d"),
    Integer(Layout(F::UnusedInteger, "unused integer", 80, 3), &H::m_unusedInteger, nullptr, EWrite::Never),
    Decimal(Layout(F::UnusedDecimal, "unused decimal", 83, 4), &H::m_unusedDecimal, 0, false, false, EWrite::Never),
    Decimal(Layout(F::StartDepth, "start depth", 87, 9), &H::m_startDepthM, 3, true, true),
    Integer(Layout(F::SpareTwoDigits, "spare short number", 105, 2), &H::m_spareTwoDigits, "%02d"),
    Integer(Layout(F::BytesPerPixel, "bytes per pixel", 107, 1), &H::m_bytesPerPixel, "%d"),
    Integer(Layout(F::PixelsPerLine, "pixels per line", 108, 4), &H::m_pixelsPerLine, "%04d"),
    Plain(Layout(F::PixelOrder, "pixel byte order", 112, 3), EFormat::Text, &H::m_pixelOrder),
    Decimal(Layout(F::RotationAngle, "rotation angle", 115, 5), &H::m_rotationAngle, 1, true, true),
    Decimal(Layout(F::SpareAngle, "spare angle", 120, 5), &H::m_spareAngle, 1, true, true),
    Constant(Layout(F::ModelName, "model name", 128, 8), EFormat::Bytes, &H::m_modelName,
             CVorlHeader::kWriterModelName),
    Plain(Layout(F::OptionCode, "option code", 136, 2), EFormat::Text, &H::m_optionCode, EWrite::WithOptionCode),
    Integer(Layout(F::OptionValues, "option values", 138, 4, kAll, kLast, 3), &H::m_optionValues, "%+04d",
            EWrite::WithOptionCode),
    Decimal(Layout(F::HoleDiameter, "hole diameter", 150, 6), &H::m_holeDiameterMm, 2, false, true),
    Plain(Layout(F::DsLetter, "D/S letter", 156, 1), EFormat::DsLetter, &H::m_dsLetter),
    Plain(Layout(F::EncodingMark, "text encoding mark", 158, 2, 600), EFormat::EncodingMark, {}),
    Plain(Layout(F::HoleNumber, "hole number", 160, 32), EFormat::CodedText, &H::m_holeNumber),
    Plain(Layout(F::RunDate, "run date", 213, 10, 600), EFormat::FullDate, {}),
    Decimal(Layout(F::ValueA, "value A", 223, 5, 600), &H::m_valueA, 1, false, true),
    Decimal(Layout(F::ReferenceAngle, "reference angle", 228, 5, 600), &H::m_referenceAngle, 1, true, true),
    Plain(Layout(F::Marker, "header marker", 233, 23), EFormat::Bytes, &H::m_marker),
    Plain(Layout(F::Stamp, "header stamp", 256, 4), EFormat::BigEndian32, &H::m_stamp),
    Constant(Layout(F::VersionText, "version text", 260, 5), EFormat::Text, &H::m_versionText, "V6.00"sv),
    Plain(Layout(F::JobName, "job name", 272, 96), EFormat::CodedText, &H::m_jobName),
    Plain(Layout(F::ShortFields, "short fields", 384, 4, kAll, kLast, 32), EFormat::Text, &H::m_shortFields),
};

// Counts the fields as the last enumerator's value plus one, so ShortFields must stay the last
// enumerator.
constexpr std::size_t kFieldCount = static_cast<std::size_t>(F::ShortFields) + 1;

// Rows in the order of the field names and of their offsets, none overlapping
// the next: so a field's row is found by its name, and building in any order
// gives the same bytes.
constexpr bool RowsInOrder() {
  if (std::size(kRows) != kFieldCount) return false;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // Row i must carry id i. With the size check this puts every field in the table exactly once,
    // which lets VorlHeaderField index kLayouts by id.
    if (kRows[i].layout.id != static_cast<F>(i)) return false;
    // End() is offset + width × count, so a repeated field counts in full. OptionValues, 3 × 4
    // bytes from 138, must end by 150, where HoleDiameter starts.
    if (i + 1 < kFieldCount && kRows[i].layout.End() > kRows[i + 1].layout.offset) return false;
  }
  // ShortFields, 32 entries of 4 bytes from 384, ends exactly at 512, the block's end.
  return kRows[kFieldCount - 1].layout.End() <= kVorlHeaderSize;
}
static_assert(RowsInOrder(), "the layout table lists every field once, in offset order, without overlaps");

constexpr std::array<VorlFieldLayout, kFieldCount> MakeLayouts() {
  std::array<VorlFieldLayout, kFieldCount> out{};
  for (std::size_t i = 0; i < kFieldCount; ++i) out[i] = kRows[i].layout;
  return out;
}

constexpr std::array<VorlFieldLayout, kFieldCount> kLayouts = MakeLayouts();

// Integer fields may hold a double member (value A, reference angle): written truncated.
std::int64_t NumberOf(const CVorlHeader& h, const Member& member, std::size_t entry) {
  if (const auto* m = std::get_if<int H::*>(&member)) return h.*(*m);
  // For example, value A 12.7 in an Integer row with "%03d" is written as 012.
  if (const auto* m = std::get_if<double H::*>(&member)) return fieldtext::TruncateToInt32(h.*(*m));
  if (const auto* m = std::get_if<std::array<int, 3> H::*>(&member)) return (h.*(*m))[entry];
  // A member of any other kind writes as 0.
  return 0;
}

// A Decimal row may point at an int member, whose value is widened. Any other member kind gives
// 0.0.
double DecimalOf(const CVorlHeader& h, const Member& member) {
  if (const auto* m = std::get_if<double H::*>(&member)) return h.*(*m);
  if (const auto* m = std::get_if<int H::*>(&member)) return h.*(*m);
  return 0.0;
}

// Conversion is by static_cast, so an int member drops the fraction: a parsed 12.7 becomes 12 and
// -12.7 becomes -12. Any other member kind is left unchanged.
void SetNumber(CVorlHeader& h, const Member& member, std::size_t entry, double value) {
  if (const auto* m = std::get_if<int H::*>(&member)) h.*(*m) = static_cast<int>(value);
  if (const auto* m = std::get_if<double H::*>(&member)) h.*(*m) = value;
  if (const auto* m = std::get_if<std::array<int, 3> H::*>(&member)) (h.*(*m))[entry] = static_cast<int>(value);
}

// Gives the string an entry reads or writes; for the 32-entry ShortFields array, entry picks the
// element. It returns null for any other member kind, and the Text cases dereference the result,
// so each Text or SpacedText row must point at a string member.
std::string* TextOf(CVorlHeader& h, const Member& member, std::size_t entry) {
  if (const auto* m = std::get_if<std::string H::*>(&member)) return &(h.*(*m));
  if (const auto* m = std::get_if<std::array<std::string, 32> H::*>(&member)) return &(h.*(*m))[entry];
  return nullptr;
}

const std::string* TextOf(const CVorlHeader& h, const Member& member, std::size_t entry) {
  return TextOf(const_cast<CVorlHeader&>(h), member, entry);
}

// Formats three ints into a 64-byte buffer. The text is put only when snprintf reports output;
// otherwise the field keeps its bytes.
void PutPrinted(std::uint8_t* field, std::size_t width, const char* format, int a, int b, int c) {
  char text[64];
  if (std::snprintf(text, sizeof text, format, a, b, c) > 0) fieldtext::Put(field, width, text);
}

// In UTF-16 mode each code unit is stored low byte first, and only whole units that fit. A 10-byte
// field takes at most 5 units, and bytes past the text keep what the block held.
void WriteTextField(std::uint8_t* field, std::size_t width, bool utf16, const CCnvMbcUni& holder) {
  if (utf16) {
    const std::u16string& text = holder.Uni();
    for (std::size_t i = 0; i < text.size() && 2 * i + 1 < width; ++i) {
      field[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
      field[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
  } else {
    fieldtext::Put(field, width, holder.Mbc());
  }
}

// In UTF-16 mode, reads units low byte first until a zero unit or the field's end; an odd last
// byte is never read. Trailing spaces and tabs are then dropped. Otherwise the trimmed field is
// kept as CP932 text.
void ReadTextField(const std::uint8_t* field, std::size_t width, bool utf16, CCnvMbcUni& holder) {
  if (utf16) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < width; i += 2) {
      const char16_t unit = static_cast<char16_t>(field[i] | (field[i + 1] << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
    // The UTF-16 text is what the file says; CP932 cannot hold every character of it.
    holder.SetUtf16Kept(text);
  } else {
    holder.SetMbc(Trimmed(field, width));
  }
}

// The date and time readers call this on sub-ranges, as IntAt(field + 3, 2) does for a month.
int IntAt(const std::uint8_t* field, std::size_t width) { return ParseInteger(Trimmed(field, width)); }

// field already points at this entry; entry only selects the element of an array member.
void WriteEntry(const FieldRow& row, const CVorlHeader& h, std::uint8_t* field, std::size_t entry) {
  const std::size_t width = row.layout.width;
  switch (row.format) {
    case EFormat::Integer: {
      char text[32];
      const auto value = static_cast<int>(NumberOf(h, row.member, entry));
      // row.printf is nullptr only in rows written Never, which never get here.
      if (std::snprintf(text, sizeof text, row.printf, value) > 0) fieldtext::Put(field, width, text);
      break;
    }
    case EFormat::Decimal:
      fieldtext::Put(field, width,
                     fieldtext::FormatFixed(DecimalOf(h, row.member), static_cast<int>(width), row.precision,
                                            row.plusSign, row.zeroPad));
      break;
    case EFormat::Letter:
    case EFormat::DsLetter:
      field[0] = static_cast<std::uint8_t>(h.*std::get<char H::*>(row.member));
      break;
    case EFormat::SpacedText:
      // Fills the field with spaces before the text goes in, so bytes the text does not cover read
      // as spaces rather than the caller's zero fill.
      std::memset(field, ' ', width);
      [[fallthrough]];
    case EFormat::Text:
      fieldtext::Put(field, width, *TextOf(h, row.member, entry));
      break;
    case EFormat::CodedText:
      WriteTextField(field, width, h.m_utf16, h.*std::get<CCnvMbcUni H::*>(row.member));
      break;
    case EFormat::Bytes:
      // Copies exactly the field width: the marker row is 23 bytes, matching VorlMarker, and the
      // model name row is 8 bytes, matching std::array<char, 8>.
      if (const auto* m = std::get_if<VorlMarker H::*>(&row.member))
        std::memcpy(field, (h.*(*m)).data(), width);
      else
        std::memcpy(field, (h.*std::get<std::array<char, 8> H::*>(row.member)).data(), width);
      break;
    case EFormat::BigEndian32: {
      byte_order::StoreBe32(field, h.*std::get<std::uint32_t H::*>(row.member));
      break;
    }
    case EFormat::ShortDate:
      // A negative remainder cannot come from a real date, but keep it printable.
      PutPrinted(field, width, "%02d/%02d/%02d", ((h.m_year % 100) + 100) % 100, h.m_month, h.m_day);
      break;
    case EFormat::FullDate:
      PutPrinted(field, width, "%04d/%02d/%02d", h.m_year, h.m_month, h.m_day);
      break;
    case EFormat::Time:
      PutPrinted(field, width, "%02d:%02d:%02d", h.m_hour, h.m_minute, h.m_second);
      break;
    case EFormat::DigitValues:
      // The only DigitValues row is a Constant row, so its bytes always come from the constant and
      // never from here.
      break;
    case EFormat::EncodingMark:
      // Without UTF-16 both bytes are zero; parsing treats only FF FE as the mark.
      field[0] = h.m_utf16 ? 0xFF : 0x00;
      field[1] = h.m_utf16 ? 0xFE : 0x00;
      break;
  }
}

void ReadEntry(const FieldRow& row, const std::uint8_t* field, std::size_t entry, CVorlHeader& h) {
  const std::size_t width = row.layout.width;
  switch (row.format) {
    case EFormat::Integer:
      SetNumber(h, row.member, entry, IntAt(field, width));
      break;
    case EFormat::Decimal:
      SetNumber(h, row.member, entry, ParseDecimal(Trimmed(field, width)));
      break;
    case EFormat::Letter:
      h.*std::get<char H::*>(row.member) = static_cast<char>(field[0]);
      break;
    case EFormat::DsLetter:
      // Any byte other than 'D', a zero or a space included, reads as 'S'.
      h.*std::get<char H::*>(row.member) = field[0] == 'D' ? 'D' : 'S';
      break;
    case EFormat::Text:
    case EFormat::SpacedText:
      *TextOf(h, row.member, entry) = Trimmed(field, width);
      break;
    case EFormat::CodedText:
      // Depends on h.m_utf16, which ParseVorlHeaderFields sets before walking the rows.
      ReadTextField(field, width, h.m_utf16, h.*std::get<CCnvMbcUni H::*>(row.member));
      break;
    case EFormat::Bytes:
      if (const auto* m = std::get_if<VorlMarker H::*>(&row.member))
        std::memcpy((h.*(*m)).data(), field, width);
      else
        std::memcpy((h.*std::get<std::array<char, 8> H::*>(row.member)).data(), field, width);
      break;
    case EFormat::BigEndian32: {
      h.*std::get<std::uint32_t H::*>(row.member) = byte_order::LoadBe32(field);
      break;
    }
    case EFormat::ShortDate: {
      // Takes yy at 0, mm at 3 and dd at 6, skipping the slashes. "85" gives 1985 and "07" gives
      // 2007.
      const int shortYear = IntAt(field, 2);
      h.m_year = shortYear < 80 ? 2000 + shortYear : 1900 + shortYear;
      h.m_month = IntAt(field + 3, 2);
      h.m_day = IntAt(field + 6, 2);
      break;
    }
    case EFormat::FullDate:
      // yyyy at 0, mm at 5, dd at 8.
      h.m_year = IntAt(field, 4);
      h.m_month = IntAt(field + 5, 2);
      h.m_day = IntAt(field + 8, 2);
      break;
    case EFormat::Time:
      h.m_hour = IntAt(field, 2);
      h.m_minute = IntAt(field + 3, 2);
      h.m_second = IntAt(field + 6, 2);
      break;
    case EFormat::DigitValues: {
      // Old writers stored the digits as values 0..9 around the sign and the point.
      std::uint8_t text[5];
      std::memcpy(text, field, sizeof text);
      // Only positions 1, 2 and 4 are shifted by 0x30, turning the value 3 into '3'. The sign at 0
      // and the point at 3 stay, so the bytes + 1 2 . 5 read as "+12.5".
      for (const std::size_t digit : {1, 2, 4}) text[digit] = static_cast<std::uint8_t>(text[digit] + 0x30);
      SetNumber(h, row.member, entry, ParseDecimal(Trimmed(text, sizeof text)));
      break;
    }
    case EFormat::EncodingMark:
      break;  // taken before the text fields
  }
}

}  // namespace

std::span<const VorlFieldLayout> VorlHeaderFields() { return kLayouts; }

// There is no range check: id must be a declared enumerator.
const VorlFieldLayout& VorlHeaderField(EVorlField id) { return kLayouts[static_cast<std::size_t>(id)]; }

void BuildVorlHeaderFields(const CVorlHeader& h, VorlHeaderBlock& block) {
  for (const FieldRow& row : kRows) {
    std::uint8_t* field = block.data() + row.layout.offset;
    switch (row.write) {
      case EWrite::Never:
        continue;
      case EWrite::Constant:
        // At most width bytes are copied; a shorter constant leaves the rest of the field as the
        // caller filled it.
        std::memcpy(field, row.constant.data(), std::min<std::size_t>(row.constant.size(), row.layout.width));
        continue;
      case EWrite::WithOptionCode:
        // Without an option code, neither the code nor its three values are written, and their
        // bytes stay as the caller filled them.
        if (h.m_optionCode.empty()) continue;
        break;
      case EWrite::Member:
        break;
    }
    // Entry k lies k × width past the offset, so option value 2 is at 138 + 2 × 4 = 146.
    for (std::size_t entry = 0; entry < row.layout.count; ++entry)
      WriteEntry(row, h, field + entry * row.layout.width, entry);
  }
}

void ParseVorlHeaderFields(const VorlHeaderBlock& block, int version, CVorlHeader& h) {
  const VorlFieldLayout& mark = VorlHeaderField(F::EncodingMark);
  // Versions below 600 have no mark and always read text as CP932. Newer ones use UTF-16LE only
  // when the two bytes are exactly FF FE.
  h.m_utf16 = mark.ReadIn(version) && block[mark.offset] == 0xFF && block[mark.offset + 1] == 0xFE;
  for (const FieldRow& row : kRows) {
    // Members of rows this version does not read keep whatever h already held.
    if (!row.layout.ReadIn(version)) continue;
    for (std::size_t entry = 0; entry < row.layout.count; ++entry)
      ReadEntry(row, block.data() + row.layout.offset + entry * row.layout.width, entry, h);
  }
}
