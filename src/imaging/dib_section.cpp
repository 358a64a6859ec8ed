/*
 * Builds a 24-bit image from two malloc blocks, a header block from AllocBuffer and a separate
 * pixel block, and frees both in Destroy.
 */
#include "imaging/dib_section.h"

#include <cstdlib>

RDIBSection::~RDIBSection() { Destroy(); }

void RDIBSection::Destroy() {
  std::free(m_pixels);
  m_pixels = nullptr;
  std::free(m_buffer);
  ClearFields();
}

std::uint8_t* RDIBSection::AllocBuffer(int width, int height, int bitsPerPixel) {
  SetLayout(width, height);
  // The header block's size is read from m_headerSize after SetLayout(width, height); bitsPerPixel
  // is not read here.
  m_buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(m_headerSize)));
  return m_buffer;
}

bool RDIBSection::Create(int width, int height) {
  if (!SizeFits(width, height)) return false;
  Destroy();
  if (AllocBuffer(width, height, kBitsPerPixel)) {
    m_pixels = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(m_imageSize)));
  }
  if (!m_buffer || !m_pixels) {
    Destroy();
    return false;
  }
  // FinishLayout receives the pixel block only once both allocations have succeeded.
  FinishLayout(m_pixels);
  return true;
}
