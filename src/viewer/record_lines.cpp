/*
 * Maps a record file's stored lines onto the rows of the developed image and decodes them into
 * pixels. Open() checks the pixel layout once. Refresh() reopens a growing file only after a
 * separate probe has shown that its size changed and its geometry did not. The depth conversions
 * and ReadRecords() all work from the open file's header. m_error holds the latest failure, and
 * m_buffer is scratch space shared by ReadRecords() and LostLines().
 */
#include "viewer/record_lines.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxPixels = 65500;
}  // namespace

// Accepts only 3-byte pixels, with each record being the depth tag followed by exactly one line of
// pixels; e.g. 1000 pixels need a record size of kVorlDepthTagBytes + 3000.
bool CRecordLines::Layout(const CVorlFile& file, std::string& why) const {
  const int pixels = file.PixelsPerLine();
  if (pixels <= 0 || pixels > kMaxPixels || file.BytesPerPixel() != 3 ||
      file.RecordSize() != kVorlDepthTagBytes + pixels * 3) {
    why = "the record file's pixel layout (" + std::to_string(pixels) + " pixels of " +
          std::to_string(file.BytesPerPixel()) + " bytes) cannot be shown";
    return false;
  }
  return true;
}

bool CRecordLines::Open(const std::string& path) {
  m_path = path;
  m_error.clear();
  if (!m_file.Open(path)) {
    m_error = m_file.FailureText();
    return false;
  }
  // A layout that cannot be shown leaves the file closed, so IsOpen() and Rows() report nothing to
  // draw.
  if (Layout(m_file, m_error)) return true;
  m_file.Close();
  return false;
}

bool CRecordLines::Refresh() {
  if (!m_file.IsOpen()) return false;
  const int before = Rows();
  const std::int64_t sizeBefore = m_file.FileSize();
  CVorlFile probe;
  std::string why;
  if (!probe.Open(m_path)) {
    m_error = probe.FailureText();
    return false;
  }
  // An unchanged size means nothing was appended, so the shown file is left as it is.
  if (probe.FileSize() == sizeBefore) return false;
  if (!Layout(probe, why) || probe.PixelsPerLine() != m_file.PixelsPerLine() ||
      probe.StepUm() != m_file.StepUm() || probe.DirectionSign() != m_file.DirectionSign()) {
    m_error = why.empty() ? "the header changed while the file was shown" : why;
    return false;
  }
  if (!m_file.Open(m_path)) {
    m_error = m_file.FailureText();
    return false;
  }
  m_error.clear();
  return Rows() != before;
}

// Floors rather than truncates, so rows above the run get the right depth too: with UpperUm
// 1000000 and a 1000 µm step, row 2.5 gives 1002500 and row -0.5 gives 999500.
std::int64_t CRecordLines::DepthOfRow(double row) const {
  return static_cast<std::int64_t>(std::floor(UpperUm() + row * StepUm()));
}

double CRecordLines::RowOfDepth(std::int64_t depthUm) const {
  if (StepUm() <= 0) return 0.0;
  return static_cast<double>(depthUm - UpperUm()) / StepUm();
}

bool CRecordLines::ReadRecords(int first, int count, int every, std::uint32_t* rgb32, int stride) {
  if (!m_file.IsOpen() || count <= 0 || every <= 0 || first < 0 ||
      static_cast<std::int64_t>(first) + static_cast<std::int64_t>(count - 1) * every >= Rows())
    return false;
  const int recordSize = m_file.RecordSize(), pixels = Pixels();
  // Neighbouring records come in one read; spread ones one by one, so a compressed screen reads
  // only the lines it shows.
  const int perRead = every == 1 ? count : 1;
  m_buffer.resize(static_cast<std::size_t>(recordSize) * perRead);
  for (int done = 0; done < count; done += perRead) {
    const int n = std::min(perRead, count - done);
    // Records are read at first, first + every, ...; with first 10, every 5 and count 4 these are
    // records 10, 15, 20 and 25.
    if (m_file.ReadRecords(first + done * every, n, m_buffer.data()) != n) {
      m_error = "records " + std::to_string(first + done * every) + " to " +
                std::to_string(first + (done + n - 1) * every) + " could not be read";
      return false;
    }
    for (int i = 0; i < n; ++i) {
      const std::uint8_t* src = m_buffer.data() + static_cast<std::size_t>(i) * recordSize + kVorlDepthTagBytes;
      std::uint32_t* dst = rgb32 + static_cast<std::size_t>(done + i) * stride;
      // The file decides the byte order: bytes (10, 20, 30) become 0xff0a141e with RgbOrder, else
      // 0xff1e140a.
      const int r = m_file.RgbOrder() ? 0 : 2, b = 2 - r;
      for (int x = 0; x < pixels; ++x, src += 3)
        dst[x] = 0xff000000u | (std::uint32_t{src[r]} << 16) | (std::uint32_t{src[1]} << 8) | src[b];
    }
  }
  return true;
}

int CRecordLines::LostLines() {
  const int stored = m_file.StoredRecords();
  const int step = m_file.Header().m_step001mm;
  if (!m_file.IsOpen() || stored <= 0 || step <= 0) return stored == 0 ? 0 : -1;
  m_buffer.resize(static_cast<std::size_t>(m_file.RecordSize()));
  if (m_file.ReadStoredRecords(stored - 1, 1, m_buffer.data()) != 1) return -1;
  const std::int64_t tag = CVorlFile::DepthTag(m_buffer.data());
  if (tag < 0 || tag % step != 0) return -1;
  // With a 1000 µm step, 100 stored records and a last tag of 105000, the last record should have
  // been index 105, so 6 lines are lost.
  const std::int64_t lost = tag / step - (stored - 1);
  return lost >= 0 && lost <= 0x7fffffff ? static_cast<int>(lost) : -1;
}
