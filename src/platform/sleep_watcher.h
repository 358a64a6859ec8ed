#pragma once
// The suspend notice: logind's PrepareForSleep on the system bus, when there
// is one. A delay lock is held while awake so that the program gets the
// notice before the machine sleeps and can stop the winch.
#include <QDBusUnixFileDescriptor>
#include <QObject>

class CSleepWatcher final : public QObject {
  Q_OBJECT

 public:
  explicit CSleepWatcher(QObject* parent = nullptr);
  ~CSleepWatcher() override;

  // False when there is no system bus or no logind; no notice will come then.
  bool Watching() const { return m_watching; }
  // From a Suspending handler: the machine waits (logind's delay, a few seconds at
  // most) until ReleaseDelayLock, for work that ends on another thread.
  void DeferRelease() { m_releaseDeferred = true; }
  void ReleaseDelayLock();

 signals:
  void Suspending();
  // Awake again after a suspend.
  void Resumed();

 private slots:
  void OnPrepareForSleep(bool sleeping);

 private:
  void TakeDelayLock();

  bool m_watching = false;
  bool m_releaseDeferred = false;
  QDBusUnixFileDescriptor m_lock;
};
