/*
 * Keeps the newest frame as a ring bitmap and builds the visible square from it. Each Draw or
 * CopySquare runs Compose first, which copies the centre columns into the square and paints the
 * circle on top.
 */
#include "imaging/vw_capture.h"

#include <QPainter>
#include <cstring>

#include "imaging/frame_to_ring_bitmap.h"

bool CVwCapture::Init(int x, int y, const SmplCirParam& circle, int colourIndex) {
  m_dest = QRect(x, y, kSquareSize, kSquareSize);
  // Both images are attempted even when one fails, and the circle is set up regardless. The return
  // value only reports whether both images exist.
  const bool square = m_square.Create(kSquareSize, kSquareSize);
  if (square) m_square.Section().Fill(0);
  const bool ring = m_ring.Create(kRingWidth, kRingHeight);
  if (ring) m_ring.Fill(0);
  SetupCircle(circle, colourIndex);
  return square && ring;
}

void CVwCapture::SetupCircle(const SmplCirParam& circle, int colourIndex) {
  m_circle.SetDisplay(SmplCirRect{0, 0, kSquareSize, kSquareSize}, kSquareSize / 2, kSquareSize / 2);
  m_circle.SetColour(colourIndex);
  m_circle.Place(circle);
}

bool CVwCapture::ConvertFrame(std::span<const std::uint8_t> frame) { return FrameToRingBitmap(frame, m_ring); }

void CVwCapture::Compose() {
  if (!m_square.HasImage() || !m_ring.HasImage()) return;
  RDIBSection& square = m_square.Section();
  const std::size_t rowBytes = static_cast<std::size_t>(kSquareSize) * RDIBmpCore::kBytesPerPixel;
  for (int y = 0; y < kSquareSize; ++y) {
    // Each row takes ring columns 79 through 560 (79 + 482 - 1), so the ring must be at least 561
    // columns wide and 482 rows high.
    std::memcpy(square.Row(y), m_ring.Row(y) + kFirstShownColumn * RDIBmpCore::kBytesPerPixel, rowBytes);
  }
  if (m_circleVisible) {
    // The circle is painted after the copy, so each Compose starts from fresh pixels and no
    // earlier circle survives.
    QPainter painter(&m_square.Surface());
    m_circle.Draw(painter);
  }
}

void CVwCapture::Draw(QPainter& painter, bool live) {
  if (!live) {
    painter.fillRect(m_dest, QColor(0x80, 0x80, 0x80));
    return;
  }
  if (!m_square.HasImage() || !m_ring.HasImage()) return;
  // The square is rebuilt on every live draw, so the shown square always reflects the current ring
  // bitmap.
  Compose();
  painter.drawImage(m_dest.topLeft(), m_square.Surface());
}

std::unique_ptr<RDIBitmap> CVwCapture::CopySquare() {
  if (!m_square.HasImage() || !m_ring.HasImage()) return nullptr;
  Compose();
  // The rows are duplicated into a separate bitmap that the caller owns, so the view can keep
  // updating its own square while the copy is written elsewhere.
  auto copy = std::make_unique<RDIBitmap>();
  if (!copy->Create(kSquareSize, kSquareSize)) return nullptr;
  const RDIBSection& square = m_square.Section();
  const std::size_t rowBytes = static_cast<std::size_t>(kSquareSize) * RDIBmpCore::kBytesPerPixel;
  for (int y = 0; y < kSquareSize; ++y) std::memcpy(copy->Row(y), square.Row(y), rowBytes);
  return copy;
}
