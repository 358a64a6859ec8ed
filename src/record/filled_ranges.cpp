/*
 * Turns a run's filled-record spans into depth ranges and writes them as a JSON array. It also
 * reads "filled_ranges" and "lost_records" back from a depth file's text with CJsonScanner. For
 * writing, FilledDepthsOf comes first and FilledRangesJson serialises its result. For reading,
 * ReadDepthFileText supplies the text to the Parse functions, which give nullopt on any malformed
 * part rather than a partial list.
 */
#include "record/filled_ranges.h"

#include <fstream>

#include "record/json_line.h"
#include "record/json_scan.h"

namespace {

// One flat object of the array: whole numbers and strings as values.
bool ReadRange(CJsonScanner& scan, SFilledDepths& range) {
  if (!scan.Take('{')) return false;
  // These flags record which required keys were seen; "{}", a missing key, or a count of 0 or less
  // refuses the whole range.
  bool first = false, last = false, count = false;
  if (!scan.Take('}')) {
    do {
      std::string key;
      if (!scan.String(key) || !scan.Take(':')) return false;
      // String values are skipped so unknown text keys do not fail. Unknown number keys are read
      // and dropped. A nested object, an array or a fractional number fails the read, and a
      // repeated key keeps its last value.
      if (scan.AtString()) {
        std::string ignored;
        if (!scan.String(ignored)) return false;
        continue;
      }
      std::int64_t value = 0;
      if (!scan.WholeNumber(value)) return false;
      if (key == "first_um") range.firstUm = value, first = true;
      else if (key == "last_um") range.lastUm = value, last = true;
      else if (key == "count") range.count = value, count = true;
    } while (scan.Take(','));
    if (!scan.Take('}')) return false;
  }
  return first && last && count && range.count > 0;
}

}  // namespace

std::vector<SFilledDepths> FilledDepthsOf(const std::vector<SFilledRecords>& records, std::int64_t startUm,
                                          std::int64_t stepUm, int directionSign) {
  std::vector<SFilledDepths> out;
  out.reserve(records.size());
  // Only the sign of directionSign matters; e.g. start 1000, step 10, raised (-1), firstRecord 3,
  // count 2 gives first 970 and last 960.
  const std::int64_t signedStep = (directionSign < 0 ? -1 : 1) * stepUm;
  for (const SFilledRecords& r : records) {
    // Spans with no records are dropped, so the output can be shorter than the input.
    if (r.count <= 0) continue;
    out.push_back({startUm + r.firstRecord * signedStep, startUm + (r.firstRecord + r.count - 1) * signedStep, r.count});
  }
  return out;
}

std::string FilledRangesJson(const std::vector<SFilledDepths>& ranges) {
  std::string list = "[";
  for (const SFilledDepths& r : ranges) {
    CJsonLine item;
    item.Add("first_um", r.firstUm);
    item.Add("last_um", r.lastUm);
    item.Add("count", r.count);
    // The list starts as "[", so a comma goes before every item but the first.
    if (list.size() > 1) list += ',';
    list += item.Text();
  }
  return list + "]";
}

std::optional<std::vector<SFilledDepths>> ParseFilledRanges(const std::string& depthFileText) {
  CJsonScanner scan(depthFileText);
  const std::size_t at = scan.TopLevelKey("filled_ranges");
  if (at == std::string::npos) return std::nullopt;
  scan.MoveTo(at);
  std::vector<SFilledDepths> ranges;
  if (!scan.Take('[')) return std::nullopt;
  // A present but empty array gives an empty vector, which is distinct from the nullopt of a
  // missing key.
  if (scan.Take(']')) return ranges;
  do {
    SFilledDepths range;
    if (!ReadRange(scan, range)) return std::nullopt;
    ranges.push_back(range);
  } while (scan.Take(','));
  // Text after the closing ']' is not checked here.
  if (!scan.Take(']')) return std::nullopt;
  return ranges;
}

std::optional<std::vector<SFilledDepths>> ReadFilledRanges(const std::string& depthFilePath) {
  const std::optional<std::string> text = ReadDepthFileText(depthFilePath);
  return text ? ParseFilledRanges(*text) : std::nullopt;
}

std::optional<std::int64_t> ParseLostRecords(const std::string& depthFileText) {
  CJsonScanner scan(depthFileText);
  const std::size_t at = scan.TopLevelKey("lost_records");
  if (at == std::string::npos) return std::nullopt;
  scan.MoveTo(at);
  std::int64_t value = 0;
  // WholeNumber refuses 12.5 or 1e3, and negative counts are refused as well.
  if (!scan.WholeNumber(value) || value < 0) return std::nullopt;
  return value;
}

std::optional<std::string> ReadDepthFileText(const std::string& depthFilePath) {
  std::ifstream in(depthFilePath, std::ios::binary);
  if (!in) return std::nullopt;
  // A depth file is one short line; far more is not one of ours.
  constexpr std::size_t kMaxBytes = 16u * 1024 * 1024;
  // The buffer is allocated at the full 16 MiB and then shrunk to the bytes actually read; a
  // longer file is cut at that size, not refused.
  std::string text(kMaxBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(kMaxBytes));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}
