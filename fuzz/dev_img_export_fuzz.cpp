// The developed-image export of a record file made of arbitrary bytes, composed band by band
// into a sink that checks every row it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/axis_canvas.h"
#include "imaging/axis_text_renderer.h"
#include "imaging/dev_img_export.h"
#include "imaging/dev_img_row_sink.h"

#include "memory_file.h"

namespace {

// Marks the text's box, so that label placement is exercised without a font.
class CBoxText : public IAxisTextRenderer {
 public:
  // Fills only the part of the text's box that lies inside the clip, the current band and the row
  // width, marking the first byte of each pixel; image row y is band row y - bandTop, so with
  // bandTop 14 and 7 rows it covers rows 14 to 20.
  void DrawText(uint8_t* band, std::ptrdiff_t stride, int width, int rows, int bandTop, const SPixRect& clip,
                const SPixRect& rect, const char*, int) override {
    for (int y = std::max({rect.top, clip.top, bandTop}); y < std::min({rect.bottom, clip.bottom, bandTop + rows}); ++y)
      for (int x = std::max({rect.left, clip.left, 0}); x < std::min({rect.right, clip.right, width}); ++x)
        band[(y - bandTop) * stride + x * 3] = 0x80;
  }
};

// Aborts when the exporter breaks the row contract: Begin's size must be positive and within the
// JPEG limit, the rows written may never exceed that height, and Finish must come after exactly
// that many.
class CCheckingSink : public IDevImgRowSink {
 public:
  bool Begin(int w, int h) override {
    if (w <= 0 || h <= 0 || w > CDevImgExport::kMaxJpegDimension || h > CDevImgExport::kMaxJpegDimension) std::abort();
    width = w, height = h, rows = 0;
    return true;
  }
  bool WriteRows(const uint8_t* data, std::ptrdiff_t stride, int count) override {
    unsigned sum = 0;
    // Reading the first and last byte of every row makes a stride or width past the band visible
    // to a memory checker; the checksum keeps the reads.
    for (int r = 0; r < count; ++r) sum += data[r * stride] + data[r * stride + width * 3 - 1];
    checksum += sum;
    rows += count;
    if (rows > height) std::abort();
    return true;
  }
  bool Finish() override {
    if (rows != height) std::abort();
    return true;
  }
  void Abort() override {}
  int width = 0, height = 0, rows = 0;
  unsigned checksum = 0;
};

SDevImgExportSetup Setup() {
  SDevImgExportSetup setup;
  setup.axis.SetStyle(3, 4, 2);
  setup.axis.SetTextFormat(kAxisTextRight | kAxisTextVCenter | kAxisTextSingleLine | kAxisTextNoClip);
  setup.axis.SetLabelSize(50, 20);
  setup.leftMargin = 68;
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzInputAsFile(data, size);
  if (path.empty()) return 0;

  CBoxText text;
  CDevImgExport exporter(Setup(), &text);
  // A small band height splits even small images into several bands, so text crossing bands and a
  // short last band get exercised.
  exporter.SetBandRows(7);
  CCheckingSink sink;
  // The result is not checked: rejecting arbitrary bytes is allowed, and only the sink's aborts
  // fail an input.
  exporter.Compose(path, sink);
  return 0;
}
