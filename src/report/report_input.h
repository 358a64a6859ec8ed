#pragma once
// What a hole report is made from and what it gives back. The record file is the one required
// input; the depth file (NNN.json) and the snapshots (NNN_depth.jpg) beside it are taken when
// present. Picks come from the picking when it has run; without them the report has no picks
// pages.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One planar feature found in the developed image.
struct SReportPick {
  std::int32_t depthUm = 0;      // depth of the feature's centre
  double dipDeg = 0.0;           // 0 horizontal .. 90 vertical
  double dipDirectionDeg = 0.0;  // azimuth of the dip, 0 .. 360
};

struct SReportInput {
  std::string recordPath;
  std::string pdfPath;           // empty: beside the record file with the extension .pdf
  double metresPerPage = 2.0;    // two columns a page, so 1 m a column by default
  std::optional<std::vector<SReportPick>> picks;  // empty optional: the run was not picked
  // Called now and then with the work done so far, 0 .. 1000.
  std::function<void(int permille)> progress;
};

enum class EReportResult {
  kOk,
  kBadRequest,    // no record path, an output that would replace the record file, a bad page length
  kOpenFailed,    // the record file cannot be opened or its header cannot describe a run
  kReadFailed,    // records could not be read (the file shrank or the disk failed)
  kCanvasFailed,  // the PDF writer could not lay out the pages
  kWriteFailed,   // the PDF (or a working file) could not be written; nothing is left behind
};
