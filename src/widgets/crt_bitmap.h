#pragma once
// An off-screen surface that can also be loaded from the program's art.
#include <QString>

#include "widgets/solo_crt_bitmap.h"

class CCrtBitmap : public CSoloCrtBitmap {
 public:
  // Loads an image (a resource path such as ":/art/x.png" or a file); fails,
  // keeping the old surface, when it cannot be read.
  bool LoadSurface(const QString& resource);
};
