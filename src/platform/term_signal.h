#pragma once
// SIGTERM and SIGINT as a Qt signal on the UI thread, so a service manager or
// a terminal ends the program the same way as its own exit: the winch is
// stopped and a run gets its full stop. The signal handler only writes one
// byte to a pipe; a socket notifier reads it on the UI thread.
#include <QObject>

class QSocketNotifier;

class CTermSignal final : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers once per process (safe to call before QApplication
  // exists, so a signal that comes early is kept and delivered later). True
  // when they are in place; the first call's outcome stands for every later one.
  static bool InstallHandlers();

  explicit CTermSignal(QObject* parent = nullptr);
  ~CTermSignal() override;
  bool Watching() const { return m_notifier != nullptr; }

 signals:
  // The signal number that came (each delivery once).
  void Received(int signalNumber);

 private:
  void OnReadable();

  QSocketNotifier* m_notifier = nullptr;
};
