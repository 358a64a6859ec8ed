#include "imaging/crt_dib_section.h"

#include "imaging/dib_qimage.h"

bool CCrtDIBSection::Create(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  m_surface = QImage();  // let go of the old pixels before they are freed
  const bool created = m_section.Create(width, height);
  m_surface = DibAsQImage(m_section);
  return created;
}
