#pragma once
// A QImage that paints straight into the pixels of a 24-bit image (same memory, same stride), so that
// QPainter can draw on any RDIBmpCore. The QImage does not own the memory: use it only while the image
// keeps its pixels (no Create/Destroy in between), and do not copy it before painting (a copy would
// detach into memory of its own).
#include <QImage>

class RDIBmpCore;

QImage DibAsQImage(RDIBmpCore& image);
// Read-only view, e.g. for drawImage.
QImage DibAsConstQImage(const RDIBmpCore& image);
