#pragma once
// Posted command numbers on Qt: a custom event carrying the number, queued to
// the target object and delivered later, in order, on the UI thread.
#include <QEvent>
#include <QObject>

#include "platform/command_poster.h"

class CCommandEvent final : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit CCommandEvent(std::uint32_t command) : QEvent(EventType()), m_command(command) {}
  std::uint32_t Command() const { return m_command; }

 private:
  std::uint32_t m_command;
};

// Posts to QObject targets; PostTarget values are QObject pointers.
class CQtCommandPoster final : public ICommandPoster {
 public:
  void Post(PostTarget target, std::uint32_t command) override;
  static PostTarget TargetOf(const QObject* object) { return object; }
};

// Convenience for window code: post a command number to a window.
void PostCommand(QObject* target, std::uint32_t command);
