#pragma once
// Reading and showing the numbers of the service dialogs' edit boxes: spaces
// around are ignored, digits with one leading sign (and one '.' for decimals),
// inside the limits; anything else reads as nothing, and the dialog decides.
#include <QLineEdit>
#include <cstdint>
#include <optional>

std::optional<std::int32_t> ReadLongEdit(const QLineEdit& edit, std::int32_t minimum, std::int32_t maximum);
std::optional<double> ReadDblEdit(const QLineEdit& edit, double minimum, double maximum);
void ShowLongEdit(QLineEdit& edit, std::int32_t value);
// As "%.<decimals>f", with a point whatever the locale.
void ShowDblEdit(QLineEdit& edit, double value, int decimals);
