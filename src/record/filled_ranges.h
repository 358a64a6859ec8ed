#pragma once
// Lines of a run that the unit's ring overran and the run filled with a copy of another line
// (one record per line step is kept). The run notes them as records; the depth file (NNN.json)
// carries them as depths under the optional key "filled_ranges", an array of
// {"first_um", "last_um", "count"}, and the records the run could not write under the optional
// key "lost_records" (docs/depth-file.md).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Records [firstRecord, firstRecord + count) of a run hold copies.
struct SFilledRecords {
  std::int64_t firstRecord = 0;
  std::int64_t count = 0;
  bool operator==(const SFilledRecords&) const = default;
};

// What a run's end tells its depth file: the records it filled and how many it could not write.
struct SRunLosses {
  std::vector<SFilledRecords> filled;
  std::int64_t lostRecords = 0;
};

// Depths of the first and the last filled line of a range, in record order, and how many it holds.
struct SFilledDepths {
  std::int64_t firstUm = 0;
  std::int64_t lastUm = 0;
  std::int64_t count = 0;
  bool operator==(const SFilledDepths&) const = default;
};

// The depths of filled records in a file that starts at `startUm` with `stepUm` per record and
// depth sign `directionSign` (+1 lowered, -1 raised).
std::vector<SFilledDepths> FilledDepthsOf(const std::vector<SFilledRecords>& records, std::int64_t startUm,
                                          std::int64_t stepUm, int directionSign);

// The JSON array written under "filled_ranges".
std::string FilledRangesJson(const std::vector<SFilledDepths>& ranges);

// The top-level "filled_ranges" of a depth file's text; nullopt when the key is missing or its
// array is not a list of such objects with whole numbers (a damaged key is not carried on).
std::optional<std::vector<SFilledDepths>> ParseFilledRanges(const std::string& depthFileText);
// The same from a depth file on disk; nullopt also when there is none or it cannot be read.
std::optional<std::vector<SFilledDepths>> ReadFilledRanges(const std::string& depthFilePath);
// The top-level "lost_records" of a depth file's text; nullopt when it is missing or not a whole
// number of at least 0.
std::optional<std::int64_t> ParseLostRecords(const std::string& depthFileText);
// A depth file's text (its first 16 MiB, far more than any); nullopt when there is none or it cannot be read.
std::optional<std::string> ReadDepthFileText(const std::string& depthFilePath);
