#pragma once
// The system's button colours, read once from the palette and shared by the
// owner-drawn buttons, and the classic raised/sunken edges drawn with them.
#include <QColor>
#include <QPainter>
#include <QRect>

struct SButtonColours {
  QColor highlight;
  QColor light3d;
  QColor face;
  QColor shadow;
  QColor darkShadow;
  QColor text;
  QColor greyText;
  QColor white;
};

const SButtonColours& ButtonColours();

// One-pixel frame on `r`: top and left in `topLeft`, bottom and right in `bottomRight`.
void Draw3dRect(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight);
// Two-pixel classic edge on the outer rectangle `r`, raised or sunken.
void DrawButtonEdge(QPainter& painter, const QRect& r, bool sunken);
// A dotted one-pixel focus rectangle.
void DrawFocusFrame(QPainter& painter, const QRect& r);
