#pragma once
// The scrolling strip of the developed image: a ring of rows in one bitmap, filled from the
// top; after the bottom row the top row is overwritten, so nothing is ever moved in memory.
// Built for one writer (AddLine) and one drawer (DrawTo) on different threads: the row
// bookkeeping is guarded by the lock, pixel copies happen outside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class RDIBitmap;

class CDIBThrDriftImage {
 public:
  CDIBThrDriftImage();
  virtual ~CDIBThrDriftImage();
  CDIBThrDriftImage(const CDIBThrDriftImage&) = delete;
  CDIBThrDriftImage& operator=(const CDIBThrDriftImage&) = delete;

  // direction 0: rows run downward (deeper runs); 1: mirrored (shallower runs).
  [[nodiscard]] bool Create(int width, int height, int direction);
  void Reset(int direction);
  // row: width * 3 bytes, blue-green-red.
  void AddLine(const uint8_t* row);

  // Composes the picture as it is shown, top row first, into width x height pixels at dst
  // (rows dstStride bytes apart). Depth grows downward in both directions.
  void DrawTo(uint8_t* dst, std::ptrdiff_t dstStride) const;

  // Which strip row the picture shows at row k, for a given bookkeeping state.
  static int SourceRow(int k, int direction, int rowIndex, bool full, int height);

  bool HasBitmap() const;
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Direction() const { return m_direction; }
  int SourceBaseRow() const { return m_sourceBaseRow; }
  int RowIndex() const;
  int LineCount() const;
  bool Full() const;
  // Strip row y as stored (row 0 is the first line after a reset).
  const uint8_t* StripRow(int y) const;

 private:
  std::unique_ptr<RDIBitmap> m_bitmap;
  int m_width = 0;
  int m_height = 0;
  int m_lastRow = -1;
  uint8_t* m_topRow = nullptr;
  std::ptrdiff_t m_stride = 0;
  int m_direction = 0;
  int m_sourceBaseRow = 0;
  int m_rowBytes = 0;

  mutable std::mutex m_lock;
  int m_rowIndex = 0;
  uint8_t* m_writePtr = nullptr;
  int m_lineCount = 0;
  bool m_full = false;
};
