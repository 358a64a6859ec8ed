#pragma once
// An off-screen surface a widget renders into once and then copies to the
// screen in one go. A width above 0 means the surface exists.
#include <QImage>
#include <QPainter>
#include <QRect>

class CSoloCrtBitmap {
 public:
  CSoloCrtBitmap() = default;
  virtual ~CSoloCrtBitmap() = default;
  CSoloCrtBitmap(const CSoloCrtBitmap&) = delete;
  CSoloCrtBitmap& operator=(const CSoloCrtBitmap&) = delete;

  // Replaces the surface with a new one of that size (black); fails, keeping
  // the old one, when width or height is not above 0 or memory runs out.
  bool CreateSurface(int width, int height);
  void Release();
  // Becomes a copy of `other` (size and pixels); false, keeping the old
  // surface, when `other` has none.
  bool CopyFrom(const CSoloCrtBitmap& other);

  bool Exists() const { return m_width > 0; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  QImage& Image() { return m_image; }
  const QImage& Image() const { return m_image; }

  // Draws on the surface within one call; false when there is no surface.
  template <class Draw>
  bool Render(Draw&& draw) {
    if (!Exists()) return false;
    QPainter painter(&m_image);
    draw(painter);
    return true;
  }
  // Copies the surface (or a part of it) to `target` at `at`; false when there is no surface.
  bool CopyTo(QPainter& target, QPoint at) const;
  bool CopyTo(QPainter& target, QPoint at, const QRect& source) const;

 protected:
  // Takes an image as the surface; fails, keeping the old one, on a null image.
  bool Adopt(QImage image);

 private:
  QImage m_image;
  int m_width = 0;
  int m_height = 0;
};
