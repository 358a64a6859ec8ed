#pragma once
// An RDIBSection with a QPainter-ready surface over the same pixels. Drawing protocol: open a QPainter
// on Surface(), draw, end the painter before the image is recreated; pixel writes through Section()
// need nothing else.
#include <QImage>

#include "imaging/dib_section.h"

class CCrtDIBSection {
 public:
  CCrtDIBSection() = default;
  virtual ~CCrtDIBSection() = default;
  CCrtDIBSection(const CCrtDIBSection&) = delete;
  CCrtDIBSection& operator=(const CCrtDIBSection&) = delete;

  // Replaces the image with a width x height one (pixels not cleared). A size not above 0 fails and
  // keeps the old image; a failed allocation leaves no image.
  bool Create(int width, int height);

  bool HasImage() const { return m_section.HasImage(); }
  int Width() const { return m_section.Width(); }
  int Height() const { return m_section.Height(); }
  RDIBSection& Section() { return m_section; }
  const RDIBSection& Section() const { return m_section; }
  // Null image while there is no image.
  QImage& Surface() { return m_surface; }
  const QImage& Surface() const { return m_surface; }

 private:
  RDIBSection m_section;
  QImage m_surface;
};
