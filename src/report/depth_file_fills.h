#pragma once
// What the depth file (NNN.json) beside a run tells about lines the recording did not get from
// the unit: the optional keys "filled_ranges" (an array of {"first_um", "last_um", "count"}, lines
// filled with a copy of an earlier one) and "lost_records" (records that could not be written).
// A depth file without them, or none at all, leaves the counts unknown.
#include <optional>
#include <string>

struct SReportDepthFills {
  bool depthFileRead = false;       // the file was there and is a depth file
  std::optional<long long> filledLines;
  std::optional<int> filledRanges;
  std::optional<long long> lostRecords;
};

SReportDepthFills ReadReportDepthFills(const std::string& depthFilePath);
// The same from the file's text (for tests and callers holding it).
SReportDepthFills ParseReportDepthFills(const std::string& json);
