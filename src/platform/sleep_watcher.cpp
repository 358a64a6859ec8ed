/*
 * Listens for logind's PrepareForSleep signal on the system bus and holds a delay inhibitor
 * descriptor while awake. On a suspend notice it emits Suspending and drops the descriptor, unless
 * a handler called DeferRelease. On resume it takes a fresh descriptor and emits Resumed.
 */
#include "platform/sleep_watcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {
const char kService[] = "org.freedesktop.login1";
const char kPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";
}  // namespace

CSleepWatcher::CSleepWatcher(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return;
  if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kService))) return;
  m_watching = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                           QString::fromLatin1(kManager), QStringLiteral("PrepareForSleep"), this,
                           SLOT(OnPrepareForSleep(bool)));
  // No lock is taken without the signal connection, so sleep is never delayed for a notice nobody
  // receives.
  if (m_watching) TakeDelayLock();
}

CSleepWatcher::~CSleepWatcher() = default;

void CSleepWatcher::TakeDelayLock() {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kManager),
      QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep") << QStringLiteral("Karvo")
       << QStringLiteral("Stop the winch motor before sleeping") << QStringLiteral("delay");
  QDBusReply<QDBusUnixFileDescriptor> reply = QDBusConnection::systemBus().call(call);
  if (reply.isValid()) m_lock = reply.value();
}

void CSleepWatcher::OnPrepareForSleep(bool sleeping) {
  if (!sleeping) {
    TakeDelayLock();  // awake again: hold a new lock for the next suspend
    emit Resumed();
    return;
  }
  // The flag is cleared before the emit, so a deferral from an earlier suspend does not carry
  // over. A handler that runs during the emit through a direct connection can set it again.
  m_releaseDeferred = false;
  emit Suspending();
  if (!m_releaseDeferred) ReleaseDelayLock();
}

void CSleepWatcher::ReleaseDelayLock() {
  m_lock = QDBusUnixFileDescriptor();  // closing our copy lets the machine sleep
}
