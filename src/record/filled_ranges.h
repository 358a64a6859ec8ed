#pragma once
// Lines of a run that the unit's ring overran and the run filled with a copy of another line
// (one record per line step is kept). The run notes them as records; the depth file (NNN.json)
// carries them as depths under the optional key "filled_ranges", an array of
// {"first_um", "last_um", "count"} (docs/depth-file.md).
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
