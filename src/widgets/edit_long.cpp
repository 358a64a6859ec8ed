/*
 * Uses the decimal field's scheme for a 32-bit whole number. The text is parsed only on demand, an
 * invalid text leaves the stored value unchanged, and SetValue prints through the format.
 */
#include "widgets/edit_long.h"

#include "platform/numeric_text.h"
#include "widgets/edit_format.h"

CEditLong::CEditLong(QWidget* parent) : QLineEdit(parent) {}

void CEditLong::SetValue(std::int32_t value) {
  m_value = value;
  // The cast to int makes the variadic argument match the %d or %i conversion.
  setText(QString::asprintf(m_format.toLatin1().constData(), int(value)));
}

std::int32_t CEditLong::GetValue(bool require) {
  const SNumText<std::int32_t> r = ParseLongText(text().toStdString(), require, m_minimum, m_maximum);
  m_error = r.error;
  if (r.error == kNumTextValid) m_value = r.value;
  return r.value;
}

void CEditLong::SetLimits(std::optional<std::int32_t> minimum, std::optional<std::int32_t> maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
}

bool CEditLong::SetFormat(const QString& format) {
  // The shared check accepts a precision, but it is refused here, so "%.3d" fails while "%05d"
  // passes.
  if (!IsNumberFormat(format, "di") || format.contains(QLatin1Char('.'))) return false;
  m_format = format;
  return true;
}
