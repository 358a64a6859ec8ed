/*
 * Builds the catalogue of damaged record files for the reader's tests and reproducers. Each entry
 * gives a name, the file's bytes, the expected open result, the header fault, the field it is
 * charged to, and the expected message text, some of which stop partway, as in "a record of 0
 * bytes cannot hold". Files start from Header600 or LegacyHeader, have text or single bytes
 * overwritten at fixed offsets, and get record blocks appended. The last three entries open
 * normally and carry only a warning text about their records.
 */
#include "vorl_broken_files.h"

#include <string>

namespace vorltest {

namespace {

// Appends records made by Records(records, 1084, 50) after the header; the gap entry below shows
// that 1084 is each record's length in bytes and 50 the depth-tag step.
Block WithRecords(Block header, int records = 4) {
  const Block data = Records(records, 1084, 50);
  header.insert(header.end(), data.begin(), data.end());
  return header;
}

// Takes records = 0 when it is nested inside another Edited call, so the records are appended
// once, by the outer call.
Block Edited(Block header, std::size_t offset, std::string_view text, int records = 4) {
  Put(header, offset, text);
  return WithRecords(std::move(header), records);
}

// The expected record size is pixels times bytes per pixel plus 4: "-001" with "3" gives -3 + 4 =
// 1, "-004" with "1" gives 0, and "-999" with "3" gives -2997 + 4 = -2993.
Block Pixels(const char* pixels, const char* bytesPerPixel) {
  Block header = Header600();
  Put(header, 108, pixels);
  Put(header, 107, bytesPerPixel);
  return WithRecords(std::move(header), 3);
}

}  // namespace

std::vector<BrokenFile> BrokenFiles() {
  using F = EVorlField;
  using Fault = EVorlHeaderFault;
  // kBad marks files whose header is refused, and kOpens marks files that still open.
  constexpr auto kBad = VorlOpenFailure::BadHeader;
  constexpr auto kOpens = VorlOpenFailure::None;

  // Dropping the first byte moves every field one byte earlier, so byte 128 now reads "HC-600",
  // which is not recognised.
  Block shifted = WithRecords(Header600());
  shifted.erase(shifted.begin());
  // Byte 5 of the legacy run date becomes '-', so the date reads "24/05-17".
  Block legacyBrokenDate = LegacyHeader('C');
  PutByte(legacyBrokenDate, 5, '-');
  // Byte 34 of the legacy header becomes a space where the rotation angle's sign is expected.
  Block legacyBrokenRotation = LegacyHeader('C');
  PutByte(legacyBrokenRotation, 34, ' ');
  // At 100 bytes the file ends before the 512-byte header does.
  Block cut = Header600();
  cut.resize(100);
  // The depth tag of record 4, at byte 1084 * 4, becomes 7 instead of 4 * 50 = 200, which breaks
  // both the step from record 3 and the step to record 5, hence "2 gaps".
  Block gaps = Records(10, 1084, 50);
  PutTag(gaps, 1084 * 4, 7);
  // Record 0's tag becomes 50 where 0 is expected.
  Block firstTag = Records(3, 1084, 50);
  PutTag(firstTag, 0, 50);
  // 700 extra bytes of 0x5A are less than one 1084-byte record, so they form a trailing partial
  // record.
  Block trailing = WithRecords(Header600(), 3);
  trailing.insert(trailing.end(), 700, 0x5A);

  return {
      {"header_cut_at_100_bytes", cut, VorlOpenFailure::TooShort, Fault::None, F::ModelName,
       "file is shorter than the 512-byte header"},
      {"records_without_header", Records(4, 1084, 50), kBad, Fault::NotRecognised, F::ModelName,
       "header not recognised: model name \"\" at byte 128"},
      {"zero_filled_header", WithRecords(Block(512, 0)), kBad, Fault::NotRecognised, F::ModelName,
       "header not recognised: model name \"\" at byte 128"},
      {"header_shifted_by_one_byte", shifted, kBad, Fault::NotRecognised, F::ModelName,
       "header not recognised: model name \"HC-600\" at byte 128"},
      {"foreign_model_name", Edited(Header600(), 128, "XYZ-600 "), kBad, Fault::NotRecognised, F::ModelName,
       "header not recognised: model name \"XYZ-600\" at byte 128: not of the family"},
      {"unknown_version_320", Edited(Edited(Header600(), 128, "BHC-99  ", 0), 260, "V3.20"), kBad,
       Fault::NotRecognised, F::VersionText, "header not recognised: version text \"V3.20\" at byte 260"},
      {"family_name_version_100", Edited(Edited(Header600(), 128, "BHC-99  ", 0), 260, "V1.00"), kBad,
       Fault::NotRecognised, F::VersionText, "header not recognised: version text \"V1.00\" at byte 260"},
      {"bad_format_letter", Edited(Header600(), 50, "Z"), kBad, Fault::NotRecognised, F::FormatLetter,
       "header not recognised: format letter \"Z\" at byte 50: not one of A E N S W"},
      {"legacy_date_without_slash", WithRecords(legacyBrokenDate), kBad, Fault::NotRecognised, F::RunDateShort,
       "header not recognised: run date \"24/05-17\" at byte 0"},
      {"legacy_rotation_without_sign", WithRecords(legacyBrokenRotation), kBad, Fault::NotRecognised,
       F::LegacyRotationAngle, "header not recognised: legacy rotation angle"},
      {"zero_counts_per_line", Edited(Header600(), 47, "000"), kBad, Fault::ZeroStep, F::CountsPerLine,
       "line step works out to 0 (0.01 mm), not above 0: encoder counts per line \"000\" at byte 47"},
      {"negative_counts_per_line", Edited(Header600(), 47, "-02"), kBad, Fault::ZeroStep, F::CountsPerLine,
       "line step works out to -50 (0.01 mm), not above 0: encoder counts per line \"-02\" at byte 47"},
      {"count_length_below_0_01", Edited(Header600(), 51, "0.00"), kBad, Fault::ZeroStep, F::CountLength,
       "line step works out to 0 (0.01 mm), not above 0: encoder count length \"0.00\" at byte 51"},
      // Records shorter than their depth tag: each tag would be read past its record.
      {"record_of_1_byte", Pixels("-001", "3"), kBad, Fault::RecordTooShort, F::PixelsPerLine,
       "a record of 1 byte cannot hold its 4-byte depth tag: pixels per line \"-001\" at byte 108"},
      {"record_of_2_bytes", Pixels("-001", "2"), kBad, Fault::RecordTooShort, F::PixelsPerLine,
       "a record of 2 bytes cannot hold its 4-byte depth tag: pixels per line \"-001\" at byte 108"},
      {"record_of_3_bytes", Pixels("-001", "1"), kBad, Fault::RecordTooShort, F::PixelsPerLine,
       "a record of 3 bytes cannot hold its 4-byte depth tag"},
      {"record_of_0_bytes", Pixels("-004", "1"), kBad, Fault::RecordTooShort, F::PixelsPerLine,
       "a record of 0 bytes cannot hold"},
      {"negative_record_size", Pixels("-999", "3"), kBad, Fault::RecordTooShort, F::PixelsPerLine,
       "a record of -2993 bytes cannot hold"},
      // Sound headers over broken records.
      {"trailing_partial_record", trailing, kOpens, Fault::None, F::ModelName,
       "trailing partial record of 700 bytes"},
      {"depth_tag_gap", [&] {
         // Runs at once inside the initializer list and puts the header in front of the gapped
         // records.
         Block file = Header600();
         file.insert(file.end(), gaps.begin(), gaps.end());
         return file;
       }(),
       kOpens, Fault::None, F::ModelName, "depth tags do not grow by one step (50) from record 4: 2 gaps"},
      {"first_depth_tag_not_0", [&] {
         // Puts the header in front of the records whose first tag is 50.
         Block file = Header600();
         file.insert(file.end(), firstTag.begin(), firstTag.end());
         return file;
       }(),
       kOpens, Fault::None, F::ModelName, "first depth tag is 50, not 0"},
  };
}

}  // namespace vorltest
