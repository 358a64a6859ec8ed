/*
 * Keeps a ring of image rows in one bitmap. AddLine copies each incoming row into the slot at the
 * write pointer and advances it, wrapping from the last row to the first. DrawTo reorders the
 * slots into display order through SourceRow. The write pointer, row index, line count and full
 * flag are read and changed only under the lock. Create must succeed before lines are added; until
 * then the null write pointer makes AddLine and DrawTo do nothing.
 */
#include "imaging/dib_thr_drift_image.h"

#include <cstring>

#include "imaging/di_bitmap.h"

CDIBThrDriftImage::CDIBThrDriftImage() = default;
CDIBThrDriftImage::~CDIBThrDriftImage() = default;

bool CDIBThrDriftImage::Create(int width, int height, int direction) {
  if (m_bitmap)
    m_bitmap->Destroy();
  else
    m_bitmap = std::make_unique<RDIBitmap>();
  {
    // The bookkeeping is cleared before the new allocation, so if Create fails AddLine and DrawTo
    // find a null write pointer and return.
    std::lock_guard<std::mutex> guard(m_lock);
    m_writePtr = nullptr;
    m_rowIndex = m_lineCount = 0;
    m_full = false;
  }
  m_width = m_height = 0;
  m_lastRow = -1;
  m_topRow = nullptr;
  m_stride = 0;
  m_rowBytes = 0;
  if (!m_bitmap->Create(width, height)) return false;

  m_width = width;
  m_height = height;
  m_lastRow = height - 1;
  m_stride = m_bitmap->Stride();
  m_topRow = m_bitmap->TopRow();
  // m_rowBytes is the copy length per row, width pixels of 3 bytes; the stride between rows comes
  // from the bitmap.
  m_rowBytes = width * 3;
  Reset(direction);
  return true;
}

void CDIBThrDriftImage::Reset(int direction) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_writePtr = m_topRow;
    m_rowIndex = 0;
    m_lineCount = 0;
    m_full = false;
  }
  // Clears the whole strip to black: stride times height bytes from the top row.
  if (m_topRow) std::memset(m_topRow, 0, static_cast<size_t>(m_stride) * m_height);
  m_direction = direction;
  // For a 482-row strip the source base row is 0 when running downward and 483 when mirrored.
  m_sourceBaseRow = direction == 0 ? 0 : m_height + 1;
}

void CDIBThrDriftImage::AddLine(const uint8_t* row) {
  uint8_t* target;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    target = m_writePtr;
  }
  // A missing bitmap or row drops the line without touching the bookkeeping.
  if (!target || !row) return;
  std::memcpy(target, row, m_rowBytes);

  std::lock_guard<std::mutex> guard(m_lock);
  // With height 4 the index runs 0, 1, 2, 3; the line after index 3 wraps back to index 0 and the
  // top row.
  if (m_rowIndex < m_lastRow) {
    m_writePtr += m_stride;  // rows are stored top-down: the next row is one stride further
    ++m_rowIndex;
  } else {
    m_writePtr = m_topRow;
    m_rowIndex = 0;
  }
  // The full flag latches once height lines have arrived since the last reset; after that the line
  // count stops growing.
  if (!m_full && ++m_lineCount >= m_height) m_full = true;
}

int CDIBThrDriftImage::SourceRow(int k, int direction, int rowIndex, bool full, int height) {
  // Once full, rowIndex is the oldest slot, so with height 4 and rowIndex 1 the picture shows
  // strip rows 1, 2, 3, 0.
  if (direction == 0) return full ? (rowIndex + k) % height : k;
  // Mirrored: the newest line at the top edge once full, the first line at the bottom edge before.
  if (!full) return height - 1 - k;
  // With height 4 and rowIndex 1 the picture shows rows 0, 3, 2, 1, starting from the newest,
  // which is just before rowIndex.
  const int row = rowIndex - 1 - k;
  return row < 0 ? row + height : row;
}

void CDIBThrDriftImage::DrawTo(uint8_t* dst, std::ptrdiff_t dstStride) const {
  int rowIndex;
  bool full;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Index and flag are copied under the lock, so one consistent state drives the whole picture
    // while lines keep arriving.
    if (!m_writePtr) return;
    rowIndex = m_rowIndex;
    full = m_full;
  }
  for (int k = 0; k < m_height; ++k) {
    const int src = SourceRow(k, m_direction, rowIndex, full, m_height);
    // dst must hold height rows of width * 3 bytes, spaced dstStride apart.
    std::memcpy(dst + k * dstStride, m_topRow + src * m_stride, m_rowBytes);
  }
}

bool CDIBThrDriftImage::HasBitmap() const { return m_topRow != nullptr; }

int CDIBThrDriftImage::RowIndex() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_rowIndex;
}

int CDIBThrDriftImage::LineCount() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lineCount;
}

bool CDIBThrDriftImage::Full() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_full;
}

const uint8_t* CDIBThrDriftImage::StripRow(int y) const {
  if (!m_topRow || y < 0 || y >= m_height) return nullptr;
  return m_topRow + y * m_stride;
}
