#pragma once
// The snapshots of a run: the JPEG files "NNN_DEPTH.jpg" (and "NNN_DEPTH-K.jpg" for a second one
// at the same depth) beside record file NNN.vorlx, DEPTH in metres with three decimals.
#include <cstdint>
#include <string>
#include <vector>

struct SViewerSnapshot {
  std::string path;
  std::int64_t depthUm = 0;
};

// In depth order; an unreadable folder gives none.
std::vector<SViewerSnapshot> FindViewerSnapshots(const std::string& recordPath);

// The depth a snapshot's file name carries, or false when the name is not one of the run's.
bool SnapshotDepthOf(const std::string& fileName, const std::string& runStem, std::int64_t* depthUm);
