#pragma once
// The size a text takes when drawn in a font: the rectangle a layout
// calculation gives, starting from (0, 0, 1, 1). No font or no text gives 0 x 0.
#include <QFont>
#include <QPainter>
#include <QSize>
#include <QString>

class QPaintDevice;

// In the painter's current font, for the painter's device.
QSize MeasureText(const QPainter* painter, const QString& text);
// In `font` for `device` (the screen when null).
QSize MeasureText(const QFont* font, const QString& text, const QPaintDevice* device = nullptr);
