#pragma once
// One running program per user. The first start holds a lock in the user's
// private folder (platform/instance_folder.h) for its whole life and listens on
// a wake-up socket beside it. A later start finds the lock held, connects, and
// ends once the first has answered (it comes to the front). A running program
// is never displaced: when it does not answer in time the new start says so and
// ends. A lock left by a crash is free again (the kernel dropped it), and a
// socket file left behind is replaced by the lock's new holder.
#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "platform/instance_lock.h"

class QDeadlineTimer;
class QLocalServer;

class CSingleInstance final : public QObject {
  Q_OBJECT

 public:
  enum class EClaim {
    Claimed,            // this is the one instance
    WokeOther,          // another instance runs and answered: end silently
    OtherNotAnswering,  // another instance holds the lock but did not answer in time
    CannotRun,          // no sound folder or lock file; Problem() says why
  };

  static constexpr int kDefaultAnswerWaitMs = 5000;

  // `name`: the base name of the lock ("NAME.lock") and the socket ("NAME.sock").
  // `folder`: where they live; empty chooses the user's runtime or data folder.
  explicit CSingleInstance(QString name = DefaultName(), QString folder = {}, QObject* parent = nullptr);
  ~CSingleInstance() override;

  // How long a later start waits for the running one's answer.
  void SetAnswerWaitMs(int ms) { m_answerWaitMs = ms; }

  [[nodiscard]] EClaim Claim();
  // Why the start cannot go on, for a message box and stderr (OtherNotAnswering, CannotRun).
  const QString& Problem() const { return m_problem; }
  QString SocketPath() const;
  QString LockPath() const;

  static QString DefaultName();

 signals:
  // Another start asked the running program to come to the front.
  void WakeRequested();

 private:
  EClaim Listen();
  bool WakeOther(const QDeadlineTimer& deadline);
  void Answer();

  QString m_name;
  QString m_folder;
  int m_answerWaitMs = kDefaultAnswerWaitMs;
  CInstanceLock m_lock;
  QLocalServer* m_server = nullptr;
  QString m_problem;
};
