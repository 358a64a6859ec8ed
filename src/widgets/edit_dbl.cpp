/*
 * Keeps a decimal value beside the field's text: SetValue writes both, and GetValue parses the
 * text against the limits, records the error code and updates the stored value only when the text
 * is valid.
 */
#include "widgets/edit_dbl.h"

#include "platform/numeric_text.h"
#include "widgets/edit_format.h"

CEditDbl::CEditDbl(QWidget* parent) : QLineEdit(parent) {}

void CEditDbl::SetValue(double value) {
  m_value = value;
  setText(QString::asprintf(m_format.toLatin1().constData(), value));
}

double CEditDbl::GetValue(bool require) {
  const SNumText<double> r = ParseDblText(text().toStdString(), require, m_minimum, m_maximum);
  m_error = r.error;
  if (r.error == kNumTextValid) m_value = r.value;
  return r.value;
}

void CEditDbl::SetLimits(std::optional<double> minimum, std::optional<double> maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
}

bool CEditDbl::SetFormat(const QString& format) {
  // Only a format with a single f, e or g conversion passes, because the value is printed through
  // it.
  if (!IsNumberFormat(format, "fFeEgG")) return false;
  m_format = format;
  return true;
}
