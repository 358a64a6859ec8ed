/*
 * Parses and formats the numbers of the service dialogs' edits. Text is trimmed, checked by
 * WellFormed, converted in the C locale so '.' is always the point, and then range-checked; any
 * failure gives an empty optional. The Show functions write a value back as text.
 */
#include "service/edit_values.h"

#include <QLocale>

#include "service/enc_calibration.h"

namespace {

// Digits with an optional leading sign and, when `decimals`, at most one '.';
// at least one digit.
bool WellFormed(const QString& text, bool decimals) {
  bool digit = false, point = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if ((c == u'+' || c == u'-') && i == 0) {
    } else if (c == u'.' && decimals && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // A text with no digit fails, so "-", "." and "" read as nothing.
  return digit;
}

}  // namespace

std::optional<std::int32_t> ReadLongEdit(const QLineEdit& edit, std::int32_t minimum, std::int32_t maximum) {
  const QString text = edit.text().trimmed();
  if (!WellFormed(text, false)) return std::nullopt;
  bool ok = false;
  // The parse is 64-bit and the range check comes before narrowing, so a value beyond int32 fails
  // the check instead of wrapping.
  const qlonglong value = QLocale::c().toLongLong(text, &ok);
  if (!ok || value < minimum || value > maximum) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<double> ReadDblEdit(const QLineEdit& edit, double minimum, double maximum) {
  QString text = edit.text().trimmed();
  if (!WellFormed(text, true)) return std::nullopt;
  // A bare leading point gets a zero: ".5" becomes "0.5", "-.5" becomes "-0.5".
  if (text.startsWith(u'.') || text.startsWith(u"+.") || text.startsWith(u"-.")) text.insert(text.indexOf(u'.'), u'0');
  // A trailing point gets a zero: "5." becomes "5.0".
  if (text.endsWith(u'.')) text.append(u'0');
  bool ok = false;
  const double value = QLocale::c().toDouble(text, &ok);
  // The negated form also refuses NaN, which fails both comparisons.
  if (!ok || !(value >= minimum && value <= maximum)) return std::nullopt;
  return value;
}

void ShowLongEdit(QLineEdit& edit, std::int32_t value) { edit.setText(QString::number(value)); }

void ShowDblEdit(QLineEdit& edit, double value, int decimals) {
  edit.setText(QString::fromStdString(enc_calibration::FixedText(value, decimals)));
}
