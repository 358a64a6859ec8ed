#pragma once
// Soundness check of a record file, as `vorlx check` reports it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VorlCheckResult {
  enum class Status { Sound, Problem, Unreadable };
  Status status = Status::Sound;
  std::vector<std::string> findings;  // one line each, without the file name
  // What a file may hold and still be sound, but no run writes (the status stays).
  std::vector<std::string> warnings;

  // Depth tags: the first record's tag, the first record that breaks the
  // one-step rule and how many records do.
  std::int32_t firstTag = 0;
  std::int64_t firstGapIndex = -1;
  std::int64_t gapCount = 0;
  std::int64_t records = 0;  // whole records, counted in 64 bits
  std::int64_t trailingBytes = 0;
  // Runs of records with identical pixels (a warning each, the first kFillWarnings of them),
  // and the copies a fill would have made in them.
  std::int64_t repeatedRuns = 0;
  std::int64_t repeatedLines = 0;
};

inline constexpr int kFillWarnings = 20;

// Called as the records are read: how many are checked of how many.
using VorlCheckProgress = std::function<void(std::int64_t checked, std::int64_t total)>;

// Opens `path` and checks the header, a trailing partial record and the
// depth tags (they must start at 0 and grow by the header's line step), and
// warns of records with identical pixels (possible fills).
VorlCheckResult CheckVorlFile(const std::string& path, const VorlCheckProgress& progress = {});
