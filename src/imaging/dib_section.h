#pragma once
// A 24-bit image whose header sits in its own small block and whose pixels live in a separate block,
// the memory that a drawing surface shares (see CCrtDIBSection). Standard C++; drawing happens on the
// Qt side.
#include "imaging/dib_bmp_core.h"

class RDIBSection : public RDIBmpCore {
 public:
  RDIBSection() = default;
  ~RDIBSection() override;

  // Creates a width x height image (pixels not cleared). A size not above 0 (or too large) fails and
  // keeps the existing image; otherwise the old image is released first, so a failed allocation
  // leaves no image.
  bool Create(int width, int height);
  void Destroy();

 protected:
  std::uint8_t* AllocBuffer(int width, int height, int bitsPerPixel) override;

 private:
  std::uint8_t* m_pixels = nullptr;
};
