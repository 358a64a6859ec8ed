#include "record/vorl_header.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "record/field_text.h"

namespace {

using fieldtext::FormatFixed;
using fieldtext::ParseDecimal;
using fieldtext::ParseInteger;
using fieldtext::Trimmed;

struct ModelEntry {
  const char* name;
  int version;  // 0: 400 with 'V' at byte 260, else 330
};

constexpr ModelEntry kModelTable[] = {
    {"BHC-600 ", 600}, {"BHC-500 ", 500}, {"BHC-300 ", 300}, {"BHC-310 ", 310}, {"BHC-360 ", 360},
    {"BHC-320 ", 320}, {"BHC-340 ", 340}, {"BHC-350 ", 350}, {"BHC-400 ", 0},
};

constexpr std::size_t kJobField = 96;
constexpr std::size_t kHoleField = 32;
constexpr std::size_t kOperatorField = 10;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::string_view Bytes(const VorlHeaderBlock& b, std::size_t offset, std::size_t length) {
  return std::string_view(reinterpret_cast<const char*>(b.data() + offset), length);
}

std::string TrimmedAt(const VorlHeaderBlock& b, std::size_t offset, std::size_t length) {
  return Trimmed(b.data() + offset, length);
}

int IntAt(const VorlHeaderBlock& b, std::size_t offset, std::size_t length) {
  return ParseInteger(TrimmedAt(b, offset, length));
}

double DecimalAt(const VorlHeaderBlock& b, std::size_t offset, std::size_t length) {
  return ParseDecimal(TrimmedAt(b, offset, length));
}

void ReadTextField(const VorlHeaderBlock& b, std::size_t offset, std::size_t length, bool utf16,
                   CCnvMbcUni& holder) {
  if (utf16) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
      const char16_t unit = static_cast<char16_t>(b[offset + i] | (b[offset + i + 1] << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.pop_back();
    // The UTF-16 text is what the file says; CP932 cannot hold every character of it.
    holder.SetUtf16Kept(text);
  } else {
    holder.SetMbc(Trimmed(b.data() + offset, length));
  }
}

void WriteTextField(VorlHeaderBlock& b, std::size_t offset, std::size_t length, bool utf16,
                    const CCnvMbcUni& holder) {
  if (utf16) {
    const std::u16string& text = holder.Uni();
    for (std::size_t i = 0; i < text.size() && 2 * i + 1 < length; ++i) {
      b[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
      b[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
  } else {
    fieldtext::Put(b.data() + offset, length, holder.Mbc());
  }
}

void PutInt(VorlHeaderBlock& b, std::size_t offset, std::size_t length, const char* format, int value) {
  char text[32];
  if (std::snprintf(text, sizeof text, format, value) > 0) fieldtext::Put(b.data() + offset, length, text);
}

void PutFixed(VorlHeaderBlock& b, std::size_t offset, std::size_t length, double value, int width,
              int precision, bool plusSign, bool zeroPad) {
  fieldtext::Put(b.data() + offset, length, FormatFixed(value, width, precision, plusSign, zeroPad));
}

void PutChar(VorlHeaderBlock& b, std::size_t offset, char c) { b[offset] = static_cast<std::uint8_t>(c); }

}  // namespace

CVorlHeader::CVorlHeader() { Reset(); }

void CVorlHeader::Reset() {
  m_year = m_month = m_day = m_hour = m_minute = m_second = 0;
  m_shortJob.clear();
  m_shortHole.clear();
  m_legacyRotation = 0.0;
  m_legacyStartDepth = 0.0;
  m_countsPerLine = 2;
  m_formatLetter = 'A';
  m_countLengthMm = 0.25;
  m_direction = 'D';
  m_modeLetter = 'M';
  m_letter67 = 'R';
  m_legacyHoleDiameter = 0;
  m_valueA = 0.0;
  m_referenceAngle = -90.0;
  m_spare77 = m_spare80 = 0;
  m_spare83 = 0.0;
  m_startDepthM = 0.0;
  m_spare105 = 0;
  m_bytesPerPixel = 3;
  m_pixelsPerLine = 360;
  m_pixelOrder = "BGR";
  m_rotationAngle = 0.0;
  m_spareAngle = 0.0;
  std::memcpy(m_modelName.data(), kWriterModelName, m_modelName.size());
  m_optionCode.clear();
  m_optionValues = {0, 0, 0};
  m_holeDiameterMm = 66.0;
  m_dsLetter = 0;
  m_marker.fill(0);
  m_stamp = 0;
  m_versionText = "V6.00";
  for (auto& field : m_shortFields) field.clear();
  m_jobName.Clear();
  m_holeNumber.Clear();
  m_operatorName.Clear();
  m_formatVersion = 600;
  m_recordCount = 0;
  m_usableLines = 0;
  m_recordSize = 1084;
  m_step001mm = 50;
  m_utf16 = false;
  m_raw.fill(0);
  m_parseCopy.fill(0);
}

void CVorlHeader::StampFromDateTime() {
  m_stamp = VorlHeaderStamp(m_year, m_month, m_day, m_hour, m_minute, m_second);
  m_marker = VorlHeaderMarker(m_stamp);
}

void CVorlHeader::Build() {
  VorlHeaderBlock& b = m_raw;
  b.fill(0);
  std::memset(b.data() + 16, ' ', 10);
  std::memset(b.data() + 26, ' ', 8);

  fieldtext::Put(b.data() + 128, 8, kWriterModelName);
  fieldtext::Put(b.data() + 260, 5, "V6.00");
  PutChar(b, 34, '+');
  PutChar(b, 37, '.');
  fieldtext::Put(b.data() + 39, 8, "0000.000");

  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", m_year, m_month, m_day);
  fieldtext::Put(b.data() + 213, 10, text);
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", m_hour, m_minute, m_second);
  fieldtext::Put(b.data() + 8, 8, text);
  // The short year is the year modulo 100 (a negative remainder cannot come
  // from a real date, but keep it printable).
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", ((m_year % 100) + 100) % 100, m_month, m_day);
  fieldtext::Put(b.data() + 0, 8, text);

  fieldtext::Put(b.data() + 16, 10, m_shortJob);
  fieldtext::Put(b.data() + 26, 8, m_shortHole);

  PutInt(b, 47, 3, "%03d", m_countsPerLine);
  PutChar(b, 50, m_formatLetter);
  PutFixed(b, 51, 4, m_countLengthMm, 4, 2, false, false);
  PutChar(b, 55, m_direction);
  PutChar(b, 56, m_modeLetter);
  PutChar(b, 67, m_letter67);
  PutInt(b, 71, 3, "%03d", fieldtext::TruncateToInt32(m_valueA));
  PutInt(b, 74, 3, "%+03d", fieldtext::TruncateToInt32(m_referenceAngle));
  PutInt(b, 77, 3, "%03d", m_spare77);
  PutFixed(b, 87, 9, m_startDepthM, 9, 3, true, true);
  PutInt(b, 105, 2, "%02d", m_spare105);
  PutInt(b, 107, 1, "%d", m_bytesPerPixel);
  PutInt(b, 108, 4, "%04d", m_pixelsPerLine);
  fieldtext::Put(b.data() + 112, 3, m_pixelOrder);
  PutFixed(b, 115, 5, m_rotationAngle, 5, 1, true, true);
  PutFixed(b, 120, 5, m_spareAngle, 5, 1, true, true);
  if (!m_optionCode.empty()) {
    fieldtext::Put(b.data() + 136, 2, m_optionCode);
    PutInt(b, 138, 4, "%+04d", m_optionValues[0]);
    PutInt(b, 142, 4, "%+04d", m_optionValues[1]);
    PutInt(b, 146, 4, "%+04d", m_optionValues[2]);
  }
  PutFixed(b, 150, 6, m_holeDiameterMm, 6, 2, false, true);
  PutFixed(b, 223, 5, m_valueA, 5, 1, false, true);
  PutFixed(b, 228, 5, m_referenceAngle, 5, 1, true, true);

  WriteTextField(b, 57, kOperatorField, m_utf16, m_operatorName);
  WriteTextField(b, 160, kHoleField, m_utf16, m_holeNumber);
  WriteTextField(b, 272, kJobField, m_utf16, m_jobName);
  std::memcpy(b.data() + 233, m_marker.data(), m_marker.size());
  b[256] = static_cast<std::uint8_t>(m_stamp >> 24);
  b[257] = static_cast<std::uint8_t>(m_stamp >> 16);
  b[258] = static_cast<std::uint8_t>(m_stamp >> 8);
  b[259] = static_cast<std::uint8_t>(m_stamp);
  for (std::size_t i = 0; i < m_shortFields.size(); ++i)
    fieldtext::Put(b.data() + 384 + 4 * i, 4, m_shortFields[i]);

  b[158] = m_utf16 ? 0xFF : 0x00;
  b[159] = m_utf16 ? 0xFE : 0x00;
  PutChar(b, 156, m_dsLetter);
}

int CVorlHeader::DetectVersion(const VorlHeaderBlock& b) {
  const bool familyName = Bytes(b, 128, 3) == kFamilyTag;
  const std::uint8_t format = b[50];
  if (familyName && (format == 'A' || format == 'E' || format == 'N' || format == 'S' || format == 'W')) {
    const std::string_view name = Bytes(b, 128, 8);
    for (const ModelEntry& entry : kModelTable) {
      if (name == entry.name) return entry.version != 0 ? entry.version : (b[260] == 'V' ? 400 : 330);
    }
    if (b[260] == 'V' && b[262] == '.' && IsDigit(b[261]) && IsDigit(b[263]) && IsDigit(b[264])) {
      const int version = (b[261] - '0') * 100 + (b[263] - '0') * 10 + (b[264] - '0');
      return version >= 330 && version <= 999 ? version : 0;
    }
    return 0;
  }
  if (b[2] == '/' && b[5] == '/' && (b[10] == '/' || b[10] == ':') && b[13] == b[10] && b[37] == '.' &&
      b[41] == '.' && (b[34] == '+' || b[34] == '-')) {
    return format == 'C' ? 200 : 100;
  }
  return 0;
}

int CVorlHeader::Parse(const VorlHeaderBlock& block, std::int64_t fileSize) {
  const int version = DetectVersion(block);
  if (version == 0) return 0;
  m_formatVersion = version;
  m_parseCopy = block;
  const VorlHeaderBlock& b = m_parseCopy;
  m_utf16 = version >= 600 && b[158] == 0xFF && b[159] == 0xFE;

  if (version >= 600) {
    m_year = IntAt(b, 213, 4);
    m_month = IntAt(b, 218, 2);
    m_day = IntAt(b, 221, 2);
  } else {
    const int shortYear = IntAt(b, 0, 2);
    m_year = shortYear < 80 ? 2000 + shortYear : 1900 + shortYear;
    m_month = IntAt(b, 3, 2);
    m_day = IntAt(b, 6, 2);
  }
  m_hour = IntAt(b, 8, 2);
  m_minute = IntAt(b, 11, 2);
  m_second = IntAt(b, 14, 2);

  m_shortJob = TrimmedAt(b, 16, 10);
  m_shortHole = TrimmedAt(b, 26, 8);
  {
    // Old writers stored the digits of the angle as values 0..9.
    std::uint8_t angle[5];
    std::memcpy(angle, b.data() + 34, 5);
    angle[1] = static_cast<std::uint8_t>(angle[1] + 0x30);
    angle[2] = static_cast<std::uint8_t>(angle[2] + 0x30);
    angle[4] = static_cast<std::uint8_t>(angle[4] + 0x30);
    m_legacyRotation = ParseDecimal(Trimmed(angle, 5));
  }
  m_legacyStartDepth = DecimalAt(b, 39, 8);
  m_countsPerLine = IntAt(b, 47, 3);
  m_formatLetter = static_cast<char>(b[50]);
  m_countLengthMm = DecimalAt(b, 51, 4);
  m_direction = static_cast<char>(b[55]);
  m_modeLetter = static_cast<char>(b[56]);
  ReadTextField(b, 57, kOperatorField, m_utf16, m_operatorName);
  m_letter67 = static_cast<char>(b[67]);
  m_legacyHoleDiameter = IntAt(b, 68, 3);
  if (version < 600) {
    m_valueA = IntAt(b, 71, 3);
    m_referenceAngle = IntAt(b, 74, 3);
  }
  m_spare77 = IntAt(b, 77, 3);
  m_spare80 = IntAt(b, 80, 3);
  m_spare83 = DecimalAt(b, 83, 4);
  m_startDepthM = DecimalAt(b, 87, 9);
  m_spare105 = IntAt(b, 105, 2);
  m_bytesPerPixel = IntAt(b, 107, 1);
  m_pixelsPerLine = IntAt(b, 108, 4);
  m_pixelOrder = TrimmedAt(b, 112, 3);
  m_rotationAngle = DecimalAt(b, 115, 5);
  m_spareAngle = DecimalAt(b, 120, 5);
  std::memcpy(m_modelName.data(), b.data() + 128, m_modelName.size());
  m_optionCode = TrimmedAt(b, 136, 2);
  m_optionValues = {IntAt(b, 138, 4), IntAt(b, 142, 4), IntAt(b, 146, 4)};
  m_holeDiameterMm = DecimalAt(b, 150, 6);
  m_dsLetter = b[156] == 'D' ? 'D' : 'S';
  ReadTextField(b, 160, kHoleField, m_utf16, m_holeNumber);
  if (version >= 600) {
    m_valueA = DecimalAt(b, 223, 5);
    m_referenceAngle = DecimalAt(b, 228, 5);
  }
  std::memcpy(m_marker.data(), b.data() + 233, m_marker.size());
  m_stamp = (static_cast<std::uint32_t>(b[256]) << 24) | (static_cast<std::uint32_t>(b[257]) << 16) |
            (static_cast<std::uint32_t>(b[258]) << 8) | static_cast<std::uint32_t>(b[259]);
  m_versionText = TrimmedAt(b, 260, 5);
  ReadTextField(b, 272, kJobField, m_utf16, m_jobName);
  for (std::size_t i = 0; i < m_shortFields.size(); ++i) m_shortFields[i] = TrimmedAt(b, 384 + 4 * i, 4);

  if (version < 400) {
    m_startDepthM = m_legacyStartDepth;
    m_rotationAngle = m_legacyRotation;
    m_letter67 = 'R';
    m_direction = 'D';
    m_modeLetter = 'M';
    m_bytesPerPixel = 3;
    m_pixelsPerLine = 360;
    m_pixelOrder = "BGR";
    m_holeDiameterMm = m_legacyHoleDiameter != 0 ? m_legacyHoleDiameter : 66.0;
    if (b[74] == 0x00) m_referenceAngle = -90.0;
    StampFromDateTime();
  }
  if (version < 500) {
    m_jobName.SetMbc(m_shortJob);
    m_holeNumber.SetMbc(m_shortHole);
  }
  ComputeDerived(fileSize);
  return 1;
}

void CVorlHeader::ComputeLineStep() {
  // 32-bit arithmetic in the format; wider here so that garbage cannot overflow.
  const std::int64_t step =
      static_cast<std::int64_t>(fieldtext::TruncateToInt32(m_countLengthMm * 100.0)) * m_countsPerLine;
  m_step001mm = fieldtext::ClampToInt32(step);
  m_recordSize = fieldtext::ClampToInt32(static_cast<std::int64_t>(m_pixelsPerLine) * m_bytesPerPixel + 4);
}

void CVorlHeader::ComputeDerived(std::int64_t fileSize) {
  ComputeLineStep();
  const std::int64_t dataBytes = fileSize > static_cast<std::int64_t>(kVorlHeaderSize)
                                     ? fileSize - static_cast<std::int64_t>(kVorlHeaderSize)
                                     : 0;
  m_recordCount = m_recordSize > 0 ? fieldtext::ClampToInt32(dataBytes / m_recordSize) : 0;
  if (m_step001mm > 0)
    m_usableLines = fieldtext::ClampToInt32(
        (static_cast<std::int64_t>(m_step001mm) * m_recordCount / 100 * 100) / m_step001mm);
  else
    m_usableLines = 0;
}
