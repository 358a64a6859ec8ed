#pragma once
// The 512-byte header of a record file (.vorlx) in memory: the writer builds
// format version 600, the reader understands every version of the family from
// 100 to 999. Layout and rules: docs/record-format.md.
#include <array>
#include <cstdint>
#include <string>

#include "platform/cnv_mbc_uni.h"
#include "record/vorl_header_error.h"
#include "record/vorl_header_field.h"
#include "record/vorl_stamp.h"

// Every record begins with its depth tag.
inline constexpr int kVorlDepthTagBytes = 4;

class CVorlHeader {
 public:
  // Family tag and the model name the writer puts at byte 128 (format 600).
  static constexpr const char* kFamilyTag = "BHC";
  static constexpr const char* kWriterModelName = "BHC-600 ";

  CVorlHeader();
  virtual ~CVorlHeader() = default;
  CVorlHeader(const CVorlHeader&) = default;
  CVorlHeader& operator=(const CVorlHeader&) = default;

  // Every field back to its default; the text holders emptied.
  void Reset();
  void CopyFrom(const CVorlHeader& other) { *this = other; }

  // Formats the fields into RawBlock() (format version 600).
  void Build();
  // Detects the format version of `block`, fills the fields and the derived
  // values for a file of `fileSize` bytes. A header that cannot describe a run
  // (no known version, a line step of 0 or less, records too short for their
  // depth tag) gives the error and the field that decided it; the object is
  // then left as it was.
  VorlHeaderError Parse(const VorlHeaderBlock& block, std::int64_t fileSize);

  // 0 when not recognised, else 100..999; `why` (when given) names the field
  // that kept the header from being recognised.
  static int DetectVersion(const VorlHeaderBlock& block, VorlHeaderError* why = nullptr);

  // Line step (0.01 mm) and record size from the fields, as a new run needs them.
  void ComputeLineStep();

  // Sets the stamp and the marker from the run date and time.
  void StampFromDateTime();

  const VorlHeaderBlock& RawBlock() const { return m_raw; }
  // The block the last successful Parse read (zero before any).
  const VorlHeaderBlock& ParsedBlock() const { return m_parseCopy; }

  // Run date and time.
  int m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0;
  std::string m_shortJob;   // empty in this system; the job name below version 500
  std::string m_shortHole;  // empty in this system; the hole number below version 500
  double m_legacyRotation = 0.0;
  double m_legacyStartDepth = 0.0;
  int m_countsPerLine = 2;
  char m_formatLetter = 'A';
  double m_countLengthMm = 0.25;
  char m_direction = 'D';  // 'D' probe lowered, 'U' probe raised
  char m_modeLetter = 'M';
  char m_fixedLetter = 'R';  // always 'R'; carried, never used
  int m_legacyHoleDiameter = 0;
  double m_valueA = 0.0;
  double m_referenceAngle = -90.0;
  int m_spareThreeDigits = 0;  // written as "000"
  int m_unusedInteger = 0;     // read, never written
  double m_unusedDecimal = 0.0;
  double m_startDepthM = 0.0;
  int m_spareTwoDigits = 0;  // written as "00"
  int m_bytesPerPixel = 3;
  int m_pixelsPerLine = 360;
  std::string m_pixelOrder = "BGR";
  double m_rotationAngle = 0.0;
  double m_spareAngle = 0.0;
  std::array<char, 8> m_modelName{};
  std::string m_optionCode;
  std::array<int, 3> m_optionValues{};
  double m_holeDiameterMm = 66.0;
  char m_dsLetter = 0;  // 0 in files of this system; reads back as 'D' or 'S'
  VorlMarker m_marker{};
  std::uint32_t m_stamp = 0;
  std::string m_versionText = "V6.00";
  std::array<std::string, 32> m_shortFields;
  CCnvMbcUni m_jobName;      // 96 bytes
  CCnvMbcUni m_holeNumber;   // 32 bytes
  CCnvMbcUni m_operatorName; // 10 bytes

  // Format version and derived values.
  int m_formatVersion = 600;
  int m_recordCount = 0;   // whole records in the file, at most INT32_MAX (what readers index)
  std::int64_t m_wholeRecords = 0;  // whole records in the file, the true count
  int m_usableLines = 0;   // records covering a whole number of millimetres
  int m_recordSize = 1084;
  int m_step001mm = 50;    // line step in 0.01 mm
  bool m_utf16 = false;    // text fields are UTF-16LE (only from a read file)

 private:
  void ComputeDerived(std::int64_t fileSize);
  VorlHeaderError Usable(const VorlHeaderBlock& block) const;

  VorlHeaderBlock m_raw{};
  VorlHeaderBlock m_parseCopy{};
};
