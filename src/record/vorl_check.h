#pragma once
// Soundness check of a record file, as `vorlx check` reports it.
#include <cstdint>
#include <string>
#include <vector>

struct VorlCheckResult {
  enum class Status { Sound, Problem, Unreadable };
  Status status = Status::Sound;
  std::vector<std::string> findings;  // one line each, without the file name

  // Depth tags: the first record's tag, the first record that breaks the
  // one-step rule and how many records do.
  std::int32_t firstTag = 0;
  int firstGapIndex = -1;
  int gapCount = 0;
  std::int64_t trailingBytes = 0;
};

// Opens `path` and checks the header, a trailing partial record and the
// depth tags (they must start at 0 and grow by the header's line step).
VorlCheckResult CheckVorlFile(const std::string& path);
