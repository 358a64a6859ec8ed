#pragma once
// Posted command numbers on Qt: a custom event carrying the number, queued to
// the target object and delivered later, in order, on the UI thread.
#include <QEvent>
#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/command_poster.h"

class CCommandEvent final : public QEvent {
 public:
  static QEvent::Type EventType();
  explicit CCommandEvent(std::uint32_t command) : QEvent(EventType()), m_command(command) {}
  std::uint32_t Command() const { return m_command; }

 private:
  std::uint32_t m_command;
};

class QSocketNotifier;
class QThread;

// Posts to QObject targets; PostTarget values are QObject pointers. Made on the
// UI thread. A post from another thread (the device link's) is relayed: kept
// here, the UI thread woken through an eventfd, and the event made there, so
// no event object ever crosses threads outside a lock the thread checkers see.
class CQtCommandPoster final : public ICommandPoster {
 public:
  CQtCommandPoster();
  ~CQtCommandPoster() override;
  CQtCommandPoster(const CQtCommandPoster&) = delete;
  CQtCommandPoster& operator=(const CQtCommandPoster&) = delete;

  void Post(PostTarget target, std::uint32_t command) override;
  void Flush() override;
  static PostTarget TargetOf(const QObject* object) { return object; }

 private:
  struct SPending {
    PostTarget target;
    std::uint32_t command;
  };
  QThread* m_home;
  int m_wakeFd = -1;
  std::unique_ptr<QSocketNotifier> m_wake;
  std::mutex m_lock;
  std::vector<SPending> m_pending;
  std::vector<SPending> m_relaying;  // UI thread only
  bool m_woken = false;
};

// Convenience for window code: post a command number to a window.
void PostCommand(QObject* target, std::uint32_t command);
