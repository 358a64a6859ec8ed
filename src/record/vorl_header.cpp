/*
 * Turns a 512-byte header block into a CVorlHeader and back. Parse first lets DetectVersion pick a
 * format version, from the model name and format letter of a family header or from the marks of an
 * older one. Parse then fills a copy of the object, sets fixed values below version 400 and moves
 * the short texts into the text holders below 500. It derives step, record size and record counts
 * for the file size, and copies the result back only when Usable accepts it. Build goes the other
 * way, writing format 600 into the raw block through BuildVorlHeaderFields.
 */
#include "record/vorl_header.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "record/field_text.h"

namespace {

// Maps an 8-byte model name, trailing space included, to its format version.
struct ModelEntry {
  const char* name;
  int version;  // 0: 400 with 'V' first in the version text, else 330
};

// Matched exactly on all 8 bytes; a family name not listed here falls through to the version text.
constexpr ModelEntry kModelTable[] = {
    {"BHC-600 ", 600}, {"BHC-500 ", 500}, {"BHC-300 ", 300}, {"BHC-310 ", 310}, {"BHC-360 ", 360},
    {"BHC-320 ", 320}, {"BHC-340 ", 340}, {"BHC-350 ", 350}, {"BHC-400 ", 0},
};

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The offset comes from the field layout, not from the block.
const std::uint8_t* At(const VorlHeaderBlock& b, EVorlField field) { return b.data() + VorlHeaderField(field).offset; }

std::string_view Bytes(const VorlHeaderBlock& b, EVorlField field, std::size_t length) {
  return std::string_view(reinterpret_cast<const char*>(At(b, field)), length);
}

// The marks of an older header. The point in the legacy start depth comes
// first: only older headers have it (new ones carry the others too), so
// without it the header is not an older one at all; with it, the field of the
// first other mark missing is the one reported.
struct LegacyMark {
  EVorlField field;
  bool (*holds)(const std::uint8_t* field);
};

// Checked in this order, stopping at the first mark that fails; each test looks at fixed byte
// positions within its field.
constexpr LegacyMark kLegacyMarks[] = {
    {EVorlField::LegacyStartDepth, [](const std::uint8_t* f) { return f[2] == '.'; }},
    {EVorlField::RunDateShort, [](const std::uint8_t* f) { return f[2] == '/' && f[5] == '/'; }},
    {EVorlField::RunTime, [](const std::uint8_t* f) { return (f[2] == '/' || f[2] == ':') && f[5] == f[2]; }},
    {EVorlField::LegacyRotationAngle,
     [](const std::uint8_t* f) { return (f[0] == '+' || f[0] == '-') && f[3] == '.'; }},
};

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
  m_fixedLetter = 'R';
  m_legacyHoleDiameter = 0;
  m_valueA = 0.0;
  m_referenceAngle = -90.0;
  m_spareThreeDigits = m_unusedInteger = 0;
  m_unusedDecimal = 0.0;
  m_startDepthM = 0.0;
  m_spareTwoDigits = 0;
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
  m_wholeRecords = 0;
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
  m_raw.fill(0);
  BuildVorlHeaderFields(*this, m_raw);
}

int CVorlHeader::DetectVersion(const VorlHeaderBlock& b, VorlHeaderError* why) {
  // Every refusal returns 0 and, when asked, names the field.
  auto refuse = [&](EVorlField field) {
    if (why) *why = VorlHeaderError::For(EVorlHeaderFault::NotRecognised, field, b);
    return 0;
  };
  // A family header needs the tag and one of five format letters; a tag with any other letter is
  // tested as an older header first.
  const bool family = Bytes(b, EVorlField::ModelName, 3) == kFamilyTag;
  const std::uint8_t format = *At(b, EVorlField::FormatLetter);
  const bool familyFormat = format == 'A' || format == 'E' || format == 'N' || format == 'S' || format == 'W';
  const std::uint8_t* v = At(b, EVorlField::VersionText);
  if (family && familyFormat) {
    const std::string_view name = Bytes(b, EVorlField::ModelName, 8);
    for (const ModelEntry& entry : kModelTable) {
      // Example: a listed name with version 0 gives 400 when the version text starts with 'V',
      // else 330.
      if (name == entry.name) return entry.version != 0 ? entry.version : (v[0] == 'V' ? 400 : 330);
    }
    // An unlisted name passes with a text of the form 'V', digit, point, two digits. "V4.25" gives
    // 4 × 100 + 2 × 10 + 5 = 425; results below 330 are refused.
    if (v[0] == 'V' && v[2] == '.' && IsDigit(v[1]) && IsDigit(v[3]) && IsDigit(v[4])) {
      const int version = (v[1] - '0') * 100 + (v[3] - '0') * 10 + (v[4] - '0');
      if (version >= 330 && version <= 999) return version;
    }
    return refuse(EVorlField::VersionText);
  }
  const LegacyMark* missing = nullptr;
  for (const LegacyMark& mark : kLegacyMarks) {
    if (!mark.holds(At(b, mark.field))) {
      missing = &mark;
      break;
    }
  }
  // All marks hold: format letter 'C' gives 200, any other letter 100.
  if (missing == nullptr) return format == 'C' ? 200 : 100;
  // Name what the header came closest to: a family header with a foreign
  // format letter, an older header with one mark wrong, or neither.
  if (family) return refuse(EVorlField::FormatLetter);
  return refuse(missing == &kLegacyMarks[0] ? EVorlField::ModelName : missing->field);
}

VorlHeaderError CVorlHeader::Parse(const VorlHeaderBlock& block, std::int64_t fileSize) {
  VorlHeaderError error;
  const int version = DetectVersion(block, &error);
  if (version == 0) return error;

  // Parsing into a copy leaves *this untouched when the header is refused.
  CVorlHeader h(*this);
  h.m_formatVersion = version;
  h.m_parseCopy = block;
  ParseVorlHeaderFields(h.m_parseCopy, version, h);

  // Below 400, start depth, rotation and hole diameter come from the legacy fields, and the rest
  // is set to fixed values.
  if (version < 400) {
    h.m_startDepthM = h.m_legacyStartDepth;
    h.m_rotationAngle = h.m_legacyRotation;
    h.m_fixedLetter = 'R';
    h.m_direction = 'D';
    h.m_modeLetter = 'M';
    h.m_bytesPerPixel = 3;
    h.m_pixelsPerLine = 360;
    h.m_pixelOrder = "BGR";
    // A legacy hole diameter of 0 means 66 mm.
    h.m_holeDiameterMm = h.m_legacyHoleDiameter != 0 ? h.m_legacyHoleDiameter : 66.0;
    // A zero byte at the reference angle's integer field sets the reference angle back to -90.
    if (*At(block, EVorlField::ReferenceAngleInteger) == 0x00) h.m_referenceAngle = -90.0;
    h.StampFromDateTime();
  }
  if (version < 500) {
    h.m_jobName.SetMbc(h.m_shortJob);
    h.m_holeNumber.SetMbc(h.m_shortHole);
  }
  // Derived before the check, since Usable tests the computed step and record size.
  h.ComputeDerived(fileSize);
  error = h.Usable(block);
  if (error.Ok()) *this = std::move(h);
  return error;
}

VorlHeaderError CVorlHeader::Usable(const VorlHeaderBlock& block) const {
  if (m_step001mm <= 0) {
    // Blame the factor that is not above 0 (the count length counts in whole 0.01 mm).
    const bool counts = m_countsPerLine <= 0 && fieldtext::TruncateToInt32(m_countLengthMm * 100.0) >= 0;
    return VorlHeaderError::For(EVorlHeaderFault::ZeroStep,
                                counts ? EVorlField::CountsPerLine : EVorlField::CountLength, block, m_step001mm);
  }
  if (m_recordSize < kVorlDepthTagBytes) {
    // Bytes per pixel has one digit and cannot be negative; pixels per line can.
    const EVorlField field = m_pixelsPerLine < 0 ? EVorlField::PixelsPerLine : EVorlField::BytesPerPixel;
    return VorlHeaderError::For(EVorlHeaderFault::RecordTooShort, field, block, m_recordSize);
  }
  return {};
}

void CVorlHeader::ComputeLineStep() {
  // 32-bit arithmetic in the format; wider here so that garbage cannot overflow.
  const std::int64_t step =
      static_cast<std::int64_t>(fieldtext::TruncateToInt32(m_countLengthMm * 100.0)) * m_countsPerLine;
  m_step001mm = fieldtext::ClampToInt32(step);
  m_recordSize =
      fieldtext::ClampToInt32(static_cast<std::int64_t>(m_pixelsPerLine) * m_bytesPerPixel + kVorlDepthTagBytes);
}

void CVorlHeader::ComputeDerived(std::int64_t fileSize) {
  ComputeLineStep();
  // A file no longer than the header has no data bytes.
  const std::int64_t dataBytes = fileSize > static_cast<std::int64_t>(kVorlHeaderSize)
                                     ? fileSize - static_cast<std::int64_t>(kVorlHeaderSize)
                                     : 0;
  // A record size of 0 or less gives no records instead of dividing by zero.
  m_wholeRecords = m_recordSize > 0 ? dataBytes / m_recordSize : 0;
  m_recordCount = fieldtext::ClampToInt32(m_wholeRecords);
  if (m_step001mm > 0) {
    // 128 bits: a step near 2^31 times more than 2^32 records overflows 64.
    const __int128 covered = static_cast<__int128>(m_step001mm) * m_wholeRecords / 100 * 100;
    const __int128 usable = covered / m_step001mm;
    m_usableLines = usable > INT32_MAX ? INT32_MAX : static_cast<int>(usable);
  } else
    m_usableLines = 0;
}
