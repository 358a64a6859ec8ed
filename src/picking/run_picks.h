#pragma once
// The picks of a recorded run for the places that show them (viewer, report): the depth file's
// "picks" when it has them, else the record file picked now.
#include <atomic>
#include <string>
#include <vector>

#include "picking/plane_pick.h"

enum class ERunPicksSource {
  kDepthFile,  // read from NNN.json
  kPicked,     // the record file picked now
  kNone,       // neither: `reason` says why
};

struct SRunPicks {
  ERunPicksSource source = ERunPicksSource::kNone;
  std::vector<SPlanePick> picks;
  std::string reason;
};

// A set `stop` ends the picking early (source kNone).
SRunPicks LoadRunPicks(const std::string& recordPath, const std::atomic<bool>* stop = nullptr);
