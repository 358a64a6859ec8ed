#pragma once
// A text field holding a whole number with optional limits. What the operator
// typed stays as typed; GetValue checks it and leaves the code in Error():
// 0 valid (or empty where allowed), 1 not a number, 2 empty but required,
// 3 above the maximum (or beyond 32 bits), 4 below the minimum.
//
//   CEditLong diameter(parent); diameter.SetLimits(35, 10000);
//   diameter.SetValue(40);            // shows "40" (format "%d")
//   int v = diameter.GetValue(true);  // 0 unless Error() == 0
#include <QLineEdit>
#include <optional>

class CEditLong : public QLineEdit {
  Q_OBJECT
 public:
  explicit CEditLong(QWidget* parent = nullptr);

  void SetValue(std::int32_t value);
  std::int32_t GetValue(bool require);
  void SetLimits(std::optional<std::int32_t> minimum, std::optional<std::int32_t> maximum);
  // A printf format with one integer conversion ("%d", "%05d"); anything else
  // is refused and the old format kept.
  bool SetFormat(const QString& format);

  std::int32_t Value() const { return m_value; }
  int Error() const { return m_error; }

 private:
  std::int32_t m_value = 0;
  std::optional<std::int32_t> m_minimum;
  std::optional<std::int32_t> m_maximum;
  QString m_format = QStringLiteral("%d");
  int m_error = 0;
};
