/*
 * Pixel access, filling and the layout steps for the shared top-down 24-bit format. A subclass's
 * Create runs SizeFits, then SetLayout and its own allocation, then FinishLayout.
 */
#include "imaging/dib_bmp_core.h"

#include <climits>
#include <cstring>

std::uint32_t RDIBmpCore::PixelAt(int x, int y) const {
  // Stored bytes are blue, green, red, so p[2] (red) becomes the low byte: B=0x10, G=0x20, R=0x30
  // give 0x00102030.
  const std::uint8_t* p = Row(y) + x * kBytesPerPixel;
  return static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[0]) << 16);
}

void RDIBmpCore::SetPixel(int x, int y, std::uint32_t colour) {
  std::uint8_t* p = Row(y) + x * kBytesPerPixel;
  p[0] = static_cast<std::uint8_t>(colour >> 16);
  p[1] = static_cast<std::uint8_t>(colour >> 8);
  p[2] = static_cast<std::uint8_t>(colour);
}

void RDIBmpCore::Fill(std::uint32_t colour) {
  if (!m_bits) return;
  const std::uint8_t b = static_cast<std::uint8_t>(colour >> 16);
  const std::uint8_t g = static_cast<std::uint8_t>(colour >> 8);
  const std::uint8_t r = static_cast<std::uint8_t>(colour);
  // A grey colour has three equal bytes, so one memset covers every pixel and the padding.
  if (b == g && g == r) {
    std::memset(m_bits, r, static_cast<std::size_t>(m_imageSize));
    return;
  }
  std::uint8_t* row = m_bits;
  for (int x = 0; x < m_width; ++x) {
    row[x * 3] = b;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = r;
  }
  // Only the top row is built pixel by pixel; each further row is a stride-long copy of it.
  for (int y = 1; y < m_height; ++y) std::memcpy(Row(y), row, static_cast<std::size_t>(m_stride));
}

bool RDIBmpCore::SizeFits(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Computed in long long so large sizes cannot overflow before the compare; width 5 gives 15
  // bytes, rounded up to 16.
  const long long stride = (static_cast<long long>(width) * kBytesPerPixel + 3) / 4 * 4;
  return stride * height <= static_cast<long long>(INT_MAX) - kInfoHeaderSize;
}

void RDIBmpCore::SetLayout(int width, int height) {
  m_headerSize = kInfoHeaderSize;
  m_stride = StrideFor(width);
  m_imageSize = m_stride * height;
  m_width = width;
  m_height = height;
}

void RDIBmpCore::FinishLayout(std::uint8_t* bits) {
  DibInfoHeader header{};
  header.size = kInfoHeaderSize;
  header.width = m_width;
  // The negative height marks the rows as top-down.
  header.height = -m_height;
  header.planes = 1;
  header.bitCount = kBitsPerPixel;
  header.compression = 0;  // uncompressed RGB
  header.sizeImage = 0;
  header.xPelsPerMeter = kPelsPerMeter;
  header.yPelsPerMeter = kPelsPerMeter;
  std::memcpy(m_buffer, &header, sizeof header);
  m_header = reinterpret_cast<DibInfoHeader*>(m_buffer);
  m_bits = bits;
}

void RDIBmpCore::ClearFields() {
  m_headerSize = m_imageSize = m_stride = m_width = m_height = 0;
  m_buffer = nullptr;
  m_header = nullptr;
  m_bits = nullptr;
}
