/*
 * Copies 640 table-selected pixels from each of the 482 frame rows into the ring bitmap,
 * reordering each 4-byte frame pixel into 3 blue-green-red bytes.
 */
#include "imaging/frame_to_ring_bitmap.h"

#include "imaging/dib_bmp_core.h"
#include "imaging/vorl_sup.h"

bool FrameToRingBitmap(std::span<const std::uint8_t> frame, RDIBmpCore& ring) {
  if (frame.size() < kFramePixelBytes || !ring.HasImage() || ring.Width() != kRingWidth ||
      ring.Height() != kRingHeight) {
    return false;
  }
  const CVorlSUP::Table& columns = CVorlSUP::ColumnTable();
  const std::uint8_t* source = frame.data();
  for (int y = 0; y < kRingHeight; ++y, source += kFrameRowBytes) {
    std::uint8_t* out = ring.Row(y);
    for (int i = 0; i < kRingWidth; ++i, out += 3) {
      // Table entries are byte offsets from the row start, added directly to the row pointer.
      const std::uint8_t* pixel = source + columns[i];
      out[0] = pixel[2];  // blue
      out[1] = pixel[3];  // green
      out[2] = pixel[0];  // red
    }
  }
  return true;
}
