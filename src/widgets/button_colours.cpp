/*
 * Caches the application palette's button colours on first use and draws classic bevelled edges
 * and focus frames with them; DrawButtonEdge stacks two Draw3dRect frames, the outer one and one
 * pixel inside it.
 */
#include "widgets/button_colours.h"

#include <QGuiApplication>
#include <QPalette>

const SButtonColours& ButtonColours() {
  // Initialised once, on the first call; later palette changes are not picked up.
  static const SButtonColours colours = [] {
    const QPalette palette = QGuiApplication::palette();
    SButtonColours c;
    c.highlight = palette.color(QPalette::Light);
    c.light3d = palette.color(QPalette::Midlight);
    c.face = palette.color(QPalette::Button);
    c.shadow = palette.color(QPalette::Mid);
    c.darkShadow = palette.color(QPalette::Shadow);
    c.text = palette.color(QPalette::ButtonText);
    c.greyText = palette.color(QPalette::Disabled, QPalette::ButtonText);
    c.white = Qt::white;
    return c;
  }();
  return colours;
}

void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(topLeft);
  // Top and left stop one pixel short, so the bottom-right colour owns both far corners.
  painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
  painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
  painter.setPen(bottomRight);
  painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
  painter.restore();
}

void DrawButtonEdge(QPainter& painter, const QRect& r, bool sunken) {
  const SButtonColours& c = ButtonColours();
  const QRect inner = r.adjusted(1, 1, -1, -1);
  if (sunken) {
    // Sunken swaps the light and dark colours of the raised edge.
    Draw3dRect(painter, r, c.darkShadow, c.highlight);
    Draw3dRect(painter, inner, c.shadow, c.light3d);
  } else {
    Draw3dRect(painter, r, c.highlight, c.darkShadow);
    Draw3dRect(painter, inner, c.light3d, c.shadow);
  }
}

void DrawFocusFrame(QPainter& painter, const QRect& r) {
  painter.save();
  QPen pen(Qt::black);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A stroked rectangle covers its size plus the pen width, so shrinking by one keeps the dots
  // inside r.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.restore();
}
