#include "service/dialog_units.h"

#include <QFontMetrics>

QSize DialogUnitsToPixels(const QFont& font, int widthUnits, int heightUnits) {
  const QFontMetrics metrics(font);
  static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average of the 52 letters, rounded as the platform rounds it.
  const int baseX = (metrics.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
  const int baseY = metrics.height();
  return QSize(widthUnits * baseX / 4, heightUnits * baseY / 8);
}
