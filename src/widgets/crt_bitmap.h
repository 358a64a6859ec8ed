#pragma once
// An off-screen surface that can also be loaded from the program's art.
#include <QString>

#include "widgets/solo_crt_bitmap.h"

class CCrtBitmap : public CSoloCrtBitmap {
 public:
  // Loads a picture (a resource such as ":/art/x.svg", or an image file) at
  // its own size; fails, keeping the old surface, when it cannot be read.
  bool LoadSurface(const QString& resource);
};
