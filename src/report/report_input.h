#pragma once
// What a hole report is made from and what it gives back. The record file is the one required
// input; the depth file (NNN.json) and the snapshots (NNN_depth.jpg) beside it are taken when
// present. Picks come from the caller, the depth file or the picker (see `pickRecord`); with
// picks the report has a tadpole column beside the image and a picks page with their stereonet.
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
  double heightMm = 0.0;         // peak to peak height of its trace
  double confidence = 0.0;       // 0 .. 1
  bool fracture = false;         // a thin band; otherwise a layer boundary
};

struct SReportInput {
  std::string recordPath;
  std::string pdfPath;           // empty: beside the record file with the extension .pdf
  double metresPerPage = 2.0;    // two columns a page, so 1 m a column by default
  // Given picks are used as they stand; without them the depth file's "picks" are taken, and
  // when it has none the record file is picked if `pickRecord` is set.
  std::optional<std::vector<SReportPick>> picks;  // empty optional: the run was not picked
  bool pickRecord = false;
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
