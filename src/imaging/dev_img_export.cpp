#include "imaging/dev_img_export.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "imaging/band_axis_canvas.h"
#include "imaging/dev_img_row_sink.h"
#include "imaging/dib_bmp_file_jpeg.h"
#include "record/vorl_file.h"

namespace {

constexpr int kDepthTagBytes = 4;

class CJpegRowSink : public IDevImgRowSink {
 public:
  explicit CJpegRowSink(std::string path) : m_path(std::move(path)) {}
  bool Begin(int width, int height) override { return m_jpeg.Begin(width, height, m_path.c_str()); }
  bool WriteRows(const uint8_t* rows, std::ptrdiff_t stride, int count) override {
    return m_jpeg.WriteRows(rows, stride, count);
  }
  bool Finish() override { return m_jpeg.Finish(); }
  void Abort() override { m_jpeg.Abort(); }
  std::string ErrorText() const override { return m_jpeg.LastErrorText(); }

 private:
  std::string m_path;
  RDIBmpFileJpeg m_jpeg;
};

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  std::error_code eca, ecb;
  const fs::path na = fs::absolute(a, eca), nb = fs::absolute(b, ecb);
  if (eca || ecb) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  return na.lexically_normal() == nb.lexically_normal();
}

int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

CDevImgExport::CDevImgExport(const SDevImgExportSetup& setup, IAxisTextRenderer* text)
    : m_setup(setup), m_text(text) {}

std::string CDevImgExport::DefaultJpegPath(const std::string& recordPath) {
  if (recordPath.empty()) return {};
  std::filesystem::path p(recordPath);
  p.replace_extension(".jpg");
  return p.string();
}

const char* CDevImgExport::ResultName(EDevImgExport result) {
  switch (result) {
    case EDevImgExport::kOk: return "ok";
    case EDevImgExport::kNoPath: return "no path";
    case EDevImgExport::kSameFile: return "output is the record file";
    case EDevImgExport::kOpenFailed: return "cannot open record file";
    case EDevImgExport::kBadLayout: return "unusable pixel layout";
    case EDevImgExport::kNoLines: return "less than one millimetre of lines";
    case EDevImgExport::kTooTall: return "image too tall for JPEG";
    case EDevImgExport::kOutOfMemory: return "out of memory";
    case EDevImgExport::kReadFailed: return "cannot read records";
    case EDevImgExport::kWriteFailed: return "cannot write JPEG";
  }
  return "unknown";
}

EDevImgExport CDevImgExport::Fail(EDevImgExport result, std::string text) {
  m_errorText = std::move(text);
  return result;
}

EDevImgExport CDevImgExport::ExportJpeg(const std::string& recordPath, const std::string& jpegPath) {
  const std::string out = jpegPath.empty() ? DefaultJpegPath(recordPath) : jpegPath;
  if (recordPath.empty() || out.empty()) return Fail(EDevImgExport::kNoPath, "no record file given");
  // A record file named *.jpg would otherwise be replaced by its own picture.
  if (SameFile(recordPath, out))
    return Fail(EDevImgExport::kSameFile, "the JPEG file would replace the record file itself");
  CJpegRowSink sink(out);
  return Compose(recordPath, sink);
}

EDevImgExport CDevImgExport::Compose(const std::string& recordPath, IDevImgRowSink& sink) {
  m_errorText.clear();
  m_canvasWidth = m_canvasHeight = m_imageRows = 0;
  if (recordPath.empty()) return Fail(EDevImgExport::kNoPath, "no record file given");
  CVorlFile file;
  if (!file.Open(recordPath))
    return Fail(EDevImgExport::kOpenFailed, file.FailureText());
  const EDevImgExport result = ComposeOpen(file, sink);
  file.Close();
  return result;
}

EDevImgExport CDevImgExport::ComposeOpen(CVorlFile& file, IDevImgRowSink& sink) {
  const int pixels = file.PixelsPerLine();
  const int recordSize = file.RecordSize();
  if (pixels <= 0 || file.BytesPerPixel() != 3 || recordSize != kDepthTagBytes + pixels * 3 ||
      pixels > kMaxJpegDimension)
    return Fail(EDevImgExport::kBadLayout, "the record file's pixel layout (" + std::to_string(pixels) +
                                               " pixels of " + std::to_string(file.BytesPerPixel()) +
                                               " bytes) cannot be shown");
  const int lines = file.WholeMmLines();
  if (lines <= 0)
    return Fail(EDevImgExport::kNoLines, "the record file holds less than one millimetre of lines");

  const int left = m_setup.leftMargin, top = m_setup.topMargin;
  const int64_t width = int64_t{pixels} + left + m_setup.rightMargin;
  const int64_t height = int64_t{lines} + top + m_setup.bottomMargin;
  m_imageRows = lines;
  m_canvasWidth = ClampToInt(width);
  m_canvasHeight = ClampToInt(height);
  if (width > kMaxJpegDimension || height > kMaxJpegDimension)
    return Fail(EDevImgExport::kTooTall,
                "the developed image would be " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; a JPEG file holds at most " + std::to_string(kMaxJpegDimension) +
                    " in each direction (" + std::to_string(lines) + " lines)");

  CGrAxisDepth axis = m_setup.axis;
  axis.Layout({left, top, left + pixels, top + lines});
  const int64_t upper = file.UpperUm();
  axis.SetRange(ClampToInt(upper), ClampToInt(upper + int64_t{lines} * file.StepUm()));
  axis.SetShortTicks(true);

  const int w = m_canvasWidth, h = m_canvasHeight;
  const int bandRows = std::min(m_bandRows, h);
  const std::ptrdiff_t stride = (static_cast<std::ptrdiff_t>(w) * 3 + 3) / 4 * 4;
  std::unique_ptr<uint8_t[]> band(new (std::nothrow) uint8_t[static_cast<size_t>(stride) * bandRows]);
  std::unique_ptr<uint8_t[]> records(new (std::nothrow) uint8_t[static_cast<size_t>(recordSize) * bandRows]);
  if (!band || !records) return Fail(EDevImgExport::kOutOfMemory, "not enough memory for one band of rows");

  if (!sink.Begin(w, h)) return Fail(EDevImgExport::kWriteFailed, sink.ErrorText());
  const bool shallower = file.DirectionSign() < 0;
  const size_t lineBytes = static_cast<size_t>(pixels) * 3;
  for (int y0 = 0; y0 < h; y0 += bandRows) {
    const int rows = std::min(bandRows, h - y0);
    // Image rows i0 .. i1 - 1 fall into this band. The shallowest line goes to the top:
    // record i for a deeper run, record lines - 1 - i for a shallower one.
    const int i0 = std::max(0, y0 - top);
    const int i1 = std::min(lines, y0 + rows - top);

    // Black canvas; the image part of a row is overwritten by its line anyway.
    for (int r = 0; r < rows; ++r) {
      uint8_t* row = band.get() + r * stride;
      const int i = y0 + r - top;
      if (i < i0 || i >= i1) {
        std::memset(row, 0, stride);
      } else {
        std::memset(row, 0, static_cast<size_t>(left) * 3);
        std::memset(row + (left + pixels) * 3, 0, stride - (left + pixels) * 3);
      }
    }
    CBandAxisCanvas canvas(band.get(), stride, w, rows, y0, m_text);
    axis.Draw(canvas, y0, y0 + rows);
    if (i0 < i1) {
      const int count = i1 - i0;
      const int first = shallower ? lines - i1 : i0;
      if (file.ReadRecords(first, count, records.get()) != count) {
        sink.Abort();
        return Fail(EDevImgExport::kReadFailed, "records " + std::to_string(first) + " to " +
                                                   std::to_string(first + count - 1) + " could not be read");
      }
      for (int i = i0; i < i1; ++i) {
        const int index = shallower ? i1 - 1 - i : i - i0;
        std::memcpy(band.get() + (top + i - y0) * stride + left * 3,
                    records.get() + static_cast<size_t>(index) * recordSize + kDepthTagBytes, lineBytes);
      }
    }
    if (!sink.WriteRows(band.get(), stride, rows)) {
      sink.Abort();
      return Fail(EDevImgExport::kWriteFailed, sink.ErrorText());
    }
    if (m_progress) m_progress(y0 + rows, h);
  }
  if (!sink.Finish()) return Fail(EDevImgExport::kWriteFailed, sink.ErrorText());
  return EDevImgExport::kOk;
}
