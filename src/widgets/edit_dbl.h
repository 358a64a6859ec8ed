#pragma once
// A text field holding a decimal number with optional limits; as CEditLong,
// with one '.' allowed and the format "%.3f" at first.
//
//   CEditDbl depth(parent); depth.SetLimits(-2.4, 2.4);
//   depth.SetValue(1.5);                 // shows "1.500"
//   double v = depth.GetValue(true);     // 0 unless Error() == 0
#include <QLineEdit>
#include <optional>

class CEditDbl : public QLineEdit {
  Q_OBJECT
 public:
  explicit CEditDbl(QWidget* parent = nullptr);

  void SetValue(double value);
  double GetValue(bool require);
  void SetLimits(std::optional<double> minimum, std::optional<double> maximum);
  // A printf format with one floating conversion ("%.3f", "%8.2f"); anything
  // else is refused and the old format kept.
  bool SetFormat(const QString& format);

  double Value() const { return m_value; }
  int Error() const { return m_error; }

 private:
  double m_value = 0;
  std::optional<double> m_minimum;
  std::optional<double> m_maximum;
  QString m_format = QStringLiteral("%.3f");
  int m_error = 0;
};
