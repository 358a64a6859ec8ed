#pragma once
// A printf format that a numeric field may use: exactly one conversion of the
// given kinds, flags, width and precision, and no other '%'.
#include <QRegularExpression>
#include <QString>

inline bool IsNumberFormat(const QString& format, const char* conversions) {
  const QRegularExpression one(
      QStringLiteral("^[^%]*%[-+ 0#]{0,4}[0-9]{0,2}(\\.[0-9]{1,2})?[%1][^%]*$").arg(QLatin1String(conversions)));
  return one.match(format).hasMatch();
}
