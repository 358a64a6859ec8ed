#pragma once
// A picture with a mask: where the mask covers, the picture is drawn; elsewhere
// what is behind shows through (rounded corners, frames, symbols).
//
//   LoadSprite(image, mask)   both from the program's art; valid only when both
//                             load and have the same size
//   DrawSprite(painter, x, y) draws it when valid, else nothing
#include <QImage>
#include <QPainter>
#include <QString>

class CSpriteDraw {
 public:
  CSpriteDraw() = default;
  virtual ~CSpriteDraw() = default;

  bool LoadSprite(const QString& image, const QString& mask);
  void DrawSprite(QPainter& painter, int x, int y) const;

  bool IsValid() const { return m_valid; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The picture with the mask as its alpha (null when not valid).
  const QImage& Picture() const { return m_picture; }

 private:
  QImage m_picture;
  int m_width = 0;
  int m_height = 0;
  bool m_valid = false;
};
