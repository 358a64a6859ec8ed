/*
 * Create checks the size, frees the old image, then AllocBuffer reserves header and pixels in one
 * malloc and FinishLayout places the pixels right after the header.
 */
#include "imaging/di_bitmap.h"

#include <cstdlib>

RDIBitmap::~RDIBitmap() { Destroy(); }

void RDIBitmap::Destroy() {
  std::free(m_buffer);
  ClearFields();
}

std::uint8_t* RDIBitmap::AllocBuffer(int width, int height, int bitsPerPixel) {
  SetLayout(width, height);
  m_buffer = static_cast<std::uint8_t*>(
      std::malloc(static_cast<std::size_t>(m_headerSize) + static_cast<std::size_t>(m_imageSize)));
  return m_buffer;
}

bool RDIBitmap::Create(int width, int height) {
  if (!SizeFits(width, height)) {
    m_lastError = kErrInvalidSize;
    return false;
  }
  Destroy();
  if (!AllocBuffer(width, height, kBitsPerPixel)) {
    // SetLayout has already set the sizes, so they are reset to describe no image.
    ClearFields();
    m_lastError = kErrOutOfMemory;
    return false;
  }
  FinishLayout(m_buffer + m_headerSize);
  m_lastError = kErrNone;
  return true;
}
