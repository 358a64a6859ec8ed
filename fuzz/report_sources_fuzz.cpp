// What the hole report reads beside a record file: the depth file (any bytes as its text) and
// the snapshots (any bytes as a JPEG whose frame is looked for), and snapshot names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_file.h"
#include "report/depth_file_fills.h"
#include "report/jpeg_frame_info.h"
#include "report/run_snapshots.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const SReportDepthFills fills = ParseReportDepthFills(text);
  if ((fills.filledLines || fills.lostRecords) && !fills.depthFileRead) std::abort();
  if (fills.filledLines && *fills.filledLines < 0) std::abort();

  SJpegFrameInfo info;
  std::string why;
  if (ReadJpegFrameInfo(FuzzInputAsFile(data, size), &info, &why)) {
    if (info.width <= 0 || info.height <= 0 || (info.components != 1 && info.components != 3)) std::abort();
  } else if (why.empty()) {
    std::abort();
  }

  std::int32_t um = 0;
  (void)ReportSnapshotDepthOf(text.substr(0, 64), "012", &um);
  return 0;
}
