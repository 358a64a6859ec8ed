#include "platform/posted_command.h"

#include <QCoreApplication>

QEvent::Type CCommandEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void CQtCommandPoster::Post(PostTarget target, std::uint32_t command) {
  if (target == nullptr) return;
  auto* object = const_cast<QObject*>(static_cast<const QObject*>(target));
  QCoreApplication::postEvent(object, new CCommandEvent(command));
}

void PostCommand(QObject* target, std::uint32_t command) {
  if (target == nullptr) return;
  QCoreApplication::postEvent(target, new CCommandEvent(command));
}
