/*
 * Checks a record file in one pass. A failed open becomes Unreadable or Problem, depending on the
 * kind of failure. After a good open the header gives warnings, and then every whole record is
 * read in bands into one reused buffer. Each record goes to a CRepeatedRecords collector and has
 * its depth tag compared with the previous tag plus the line step; only the first mismatch and the
 * number of mismatches are kept. After the last band the collector is finished and turned into
 * warnings, and any finding at all makes the status Problem.
 */
#include "record/vorl_check.h"

#include <algorithm>
#include <vector>

#include "record/repeated_records.h"
#include "record/vorl_file.h"
#include "record/vorl_header_warnings.h"

namespace {
constexpr int kBandRecords = 4096;

// Names at most kFillWarnings runs from the kept list, one warning each, and sums the rest into
// one line. The totals come from Count() and Lines(), so runs that were counted but not kept are
// included. Example: 25 runs with 40 copied lines, the first 20 covering 30, give 20 warnings and
// "and 5 more suspected fills of 10 lines".
void WarnOfRepeatedRecords(const CRepeatedRecords& fills, VorlCheckResult& result) {
  result.repeatedRuns = fills.Count();
  result.repeatedLines = fills.Lines();
  std::int64_t named = 0, namedLines = 0;
  for (const SRepeatedRun& fill : fills.Listed()) {
    if (named == kFillWarnings) break;
    result.warnings.push_back("records " + std::to_string(fill.firstRecord) + " to " +
                              std::to_string(fill.lastRecord) +
                              " have identical pixels: suspected fill of " + std::to_string(fill.Lines()) +
                              (fill.Lines() == 1 ? " line" : " lines"));
    ++named;
    namedLines += fill.Lines();
  }
  if (fills.Count() > named)
    result.warnings.push_back("and " + std::to_string(fills.Count() - named) + " more suspected fills of " +
                              std::to_string(fills.Lines() - namedLines) + " lines");
}

}  // namespace

VorlCheckResult CheckVorlFile(const std::string& path, const VorlCheckProgress& progress) {
  VorlCheckResult result;
  CVorlFile file;
  if (!file.Open(path)) {
    const VorlOpenFailure failure = file.Failure();
    // A file that is there but cannot describe a run is a finding; one that
    // cannot be read at all is not.
    const bool unreadable = failure == VorlOpenFailure::CannotOpen ||
                            failure == VorlOpenFailure::NotARegularFile ||
                            failure == VorlOpenFailure::ReadFailed;
    result.status = unreadable ? VorlCheckResult::Status::Unreadable : VorlCheckResult::Status::Problem;
    result.findings.push_back(file.FailureText());
    return result;
  }
  result.warnings = VorlHeaderWarnings(file.Header());

  // A trailing partial record is a finding, but the whole records before it are still checked.
  result.trailingBytes = file.TrailingBytes();
  if (result.trailingBytes != 0)
    result.findings.push_back("trailing partial record of " + std::to_string(result.trailingBytes) +
                              " bytes");

  const std::int32_t step = file.Header().m_step001mm;
  // At least the depth tag: the header of a shorter record is refused on open.
  const int recordSize = file.RecordSize();
  const std::int64_t records = file.WholeRecords();
  result.records = records;
  // A band of at most 4096 records and 64 MiB.
  const std::int64_t bandLimit = std::min<std::int64_t>(kBandRecords, (std::int64_t{64} << 20) / recordSize);
  // At least 1, so an empty file still gets a one-record buffer; the loop then does not run.
  const int bandRecords = static_cast<int>(std::max<std::int64_t>(1, std::min(records, bandLimit)));
  std::vector<std::uint8_t> band(static_cast<std::size_t>(bandRecords) * static_cast<std::size_t>(recordSize));
  std::int64_t expected = 0;
  CRepeatedRecords fills(recordSize);
  for (std::int64_t first = 0; first < records;) {
    // The last band may be short. ReadStoredRecords covers every whole record, so lines past the
    // last whole millimetre are checked too.
    const int want = static_cast<int>(std::min<std::int64_t>(records - first, bandRecords));
    const int got = file.ReadStoredRecords(first, want, band.data());
    // A short read ends the check at once: no repeated-record warnings and no gap finding are
    // added, but earlier findings stay.
    if (got != want) {
      result.status = VorlCheckResult::Status::Unreadable;
      result.findings.push_back("records cannot be read from record " + std::to_string(first));
      return result;
    }
    for (int i = 0; i < got; ++i) {
      const std::int64_t index = first + i;
      const std::uint8_t* record = band.data() + static_cast<std::size_t>(i) * recordSize;
      fills.Add(record);
      const std::int32_t tag = CVorlFile::DepthTag(record);
      // The first tag must be 0, yet the chain is built from it even when it is not.
      if (index == 0) {
        result.firstTag = tag;
        if (tag != 0) result.findings.push_back("first depth tag is " + std::to_string(tag) + ", not 0");
      } else if (tag != expected) {
        if (result.gapCount == 0) result.firstGapIndex = index;
        ++result.gapCount;
      }
      // Each tag is checked against the previous tag, not against index times step. A shift counts
      // once and later records that follow on from it count nothing; a single stray tag counts
      // twice, for itself and for the record after it.
      expected = static_cast<std::int64_t>(tag) + step;
    }
    first += got;
    if (progress) progress(first, records);
  }
  fills.Finish();
  WarnOfRepeatedRecords(fills, result);
  if (result.gapCount > 0)
    result.findings.push_back("depth tags do not grow by one step (" + std::to_string(step) +
                              ") from record " + std::to_string(result.firstGapIndex) + ": " +
                              std::to_string(result.gapCount) + " gap" + (result.gapCount == 1 ? "" : "s"));
  // Warnings never change the status; any finding, a trailing partial record included, makes it
  // Problem.
  if (!result.findings.empty()) result.status = VorlCheckResult::Status::Problem;
  return result;
}
