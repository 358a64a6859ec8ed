/*
 * Measures text through font metrics, using the device's resolution when a device is given; the
 * painter form calls the font form with the painter's font and device.
 */
#include "widgets/measure_text.h"

#include <QFontMetrics>
#include <QPaintDevice>

QSize MeasureText(const QFont* font, const QString& text, const QPaintDevice* device) {
  if (font == nullptr || text.isEmpty()) return QSize(0, 0);
  const QFontMetrics metrics =
      device != nullptr ? QFontMetrics(*font, device) : QFontMetrics(*font);
  return metrics.boundingRect(QRect(0, 0, 1, 1), Qt::AlignLeft | Qt::AlignTop, text).size();
}

QSize MeasureText(const QPainter* painter, const QString& text) {
  // An inactive painter gives 0 x 0.
  if (painter == nullptr || !painter->isActive()) return QSize(0, 0);
  const QFont font = painter->font();
  return MeasureText(&font, text, painter->device());
}
