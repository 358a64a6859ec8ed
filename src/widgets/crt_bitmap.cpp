/*
 * Loads a surface by rendering the picture with RenderArt and adopting the image.
 */
#include "widgets/crt_bitmap.h"

#include "widgets/art.h"

bool CCrtBitmap::LoadSurface(const QString& resource) { return Adopt(RenderArt(resource)); }
