#include "imaging/axis_label_font.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

QFont CAxisLabelFont::Make() {
  QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
  // A pixel size keeps the labels the same size on scaled displays and in exported files
  // (a point size would follow the resolution of whatever is painted on).
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(kPixelSize);
  return font;
}

void CAxisLabelFont::LabelSize(const QFont& font, int* width, int* height) {
  const QFontMetrics metrics(font);
  *width = metrics.horizontalAdvance(QStringLiteral("88.888"));
  *height = metrics.height();
}
