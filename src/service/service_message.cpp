/*
 * Shows service messages through a replaceable function kept in a function-local static, falling
 * back to a Qt information box when none is set.
 */
#include "service/service_message.h"

#include <QMessageBox>

namespace {
ServiceMessageBox& Box() {
  static ServiceMessageBox box;
  return box;
}
}  // namespace

void ShowServiceMessage(QWidget* parent, const QString& text) {
  if (Box()) {
    Box()(parent, text);
    return;
  }
  QMessageBox::information(parent, QStringLiteral("info"), text, QMessageBox::Ok);
}

ServiceMessageBox SetServiceMessageBox(ServiceMessageBox box) {
  ServiceMessageBox previous = std::move(Box());
  Box() = std::move(box);
  return previous;
}
