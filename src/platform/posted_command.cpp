/*
 * Delivers command numbers to QObject targets as CCommandEvent objects posted to Qt's event queue.
 * A post made on the thread that built the poster, or made when no eventfd exists, goes straight
 * to postEvent. A post from another thread is queued in m_pending under m_lock, and the eventfd
 * wakes the home thread, whose notifier calls Flush. Flush takes the batch out under the lock and
 * posts each event after releasing it, in arrival order.
 */
#include "platform/posted_command.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>

QEvent::Type CCommandEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

CQtCommandPoster::CQtCommandPoster() : m_home(QThread::currentThread()) {
  m_pending.reserve(64);
  m_relaying.reserve(64);
  m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_wakeFd < 0) {
    std::perror("karvo: eventfd");
    return;
  }
  m_wake = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
  QObject::connect(m_wake.get(), &QSocketNotifier::activated, [this] { Flush(); });
}

CQtCommandPoster::~CQtCommandPoster() {
  m_wake.reset();
  if (m_wakeFd >= 0) close(m_wakeFd);
}

void CQtCommandPoster::Post(PostTarget target, std::uint32_t command) {
  if (target == nullptr) return;
  if (QThread::currentThread() == m_home || m_wakeFd < 0) {
    auto* object = const_cast<QObject*>(static_cast<const QObject*>(target));
    QCoreApplication::postEvent(object, new CCommandEvent(command));
    return;
  }
  std::lock_guard<std::mutex> lock(m_lock);
  m_pending.push_back({target, command});
  // Only one eventfd write happens per batch: m_woken stays set until Flush drains the counter, so
  // later posts only queue.
  if (m_woken) return;
  m_woken = true;
  const std::uint64_t one = 1;
  if (write(m_wakeFd, &one, sizeof one) != sizeof one) std::perror("karvo: eventfd write");
}

void CQtCommandPoster::Flush() {
  if (m_wakeFd < 0) return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_woken) {
      std::uint64_t count = 0;
      (void)!read(m_wakeFd, &count, sizeof count);
      m_woken = false;
    }
    m_relaying.assign(m_pending.begin(), m_pending.end());
    m_pending.clear();
  }
  for (const SPending& post : m_relaying) {
    auto* object = const_cast<QObject*>(static_cast<const QObject*>(post.target));
    QCoreApplication::postEvent(object, new CCommandEvent(post.command));
  }
  m_relaying.clear();
}

void PostCommand(QObject* target, std::uint32_t command) {
  if (target == nullptr) return;
  QCoreApplication::postEvent(target, new CCommandEvent(command));
}
