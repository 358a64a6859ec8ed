#pragma once
// The snapshots of a recording run: the JPEG files NNN_DEPTH.jpg (and NNN_DEPTH-N.jpg for a
// second one at the same depth) beside its record file NNN.vorlx, DEPTH in metres as the
// snapshot names it ("%.3f"). Sections of the developed image (NNN_part01.jpg) are no snapshots.
#include <cstdint>
#include <string>
#include <vector>

struct SReportRunSnapshot {
  std::string path;
  std::string name;       // file name without folder
  std::int32_t depthUm = 0;
};

// In depth order (then by name); empty when there are none or the folder cannot be read.
std::vector<SReportRunSnapshot> FindReportSnapshots(const std::string& recordPath);
// The depth a snapshot name gives for the record base name `stem`; false when it is none of its.
bool ReportSnapshotDepthOf(const std::string& fileName, const std::string& stem, std::int32_t* depthUm);
