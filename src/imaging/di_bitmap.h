#pragma once
// A 24-bit image whose header and pixels share one heap block (pixels follow the header directly).
// Used wherever the program fills pixels itself (ring bitmap, developed-image strip).
#include "imaging/dib_bmp_core.h"

class RDIBitmap : public RDIBmpCore {
 public:
  enum Error { kErrNone = 0, kErrOutOfMemory = 1, kErrInvalidSize = 2 };

  RDIBitmap() = default;
  ~RDIBitmap() override;

  // Creates a width x height image; the pixels are not cleared. A size that is not above 0 (or too
  // large for the int fields) fails with kErrInvalidSize and keeps the existing image; a failed
  // allocation fails with kErrOutOfMemory and leaves no image.
  bool Create(int width, int height);
  void Destroy();
  int LastError() const { return m_lastError; }

 protected:
  std::uint8_t* AllocBuffer(int width, int height, int bitsPerPixel) override;

 private:
  int m_lastError = kErrNone;
};
