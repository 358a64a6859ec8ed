#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "platform/app_dir.h"
#include "platform/instance_folder.h"
#include "platform/ui_text.h"

namespace {

constexpr char kAnswer[] = "awake\n";
constexpr int kRetryMs = 50;

// Only the user's own processes may wake the program or answer its start.
bool PeerIsThisUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
         peer.uid == getuid();
}

// Runs the event loop for at most `ms`, or until `socket` (when given) has news.
// The loop, not a blocking wait, lets a running instance in the same thread
// answer (as in tests); at a real start nothing else is there to run.
void RunEventsFor(int ms, QLocalSocket* socket = nullptr) {
  if (ms <= 0) return;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (socket != nullptr) {
    QObject::connect(socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
  }
  timer.start(ms);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int RemainingMs(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

}  // namespace

CSingleInstance::CSingleInstance(QString name, QString folder, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_folder(std::move(folder)) {
  if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/'))) m_folder += QLatin1Char('/');
}

CSingleInstance::~CSingleInstance() {
  if (m_server != nullptr) m_server->close();  // removes the socket file
  m_lock.Release();
}

QString CSingleInstance::DefaultName() { return QStringLiteral("Karvo2MainWClass"); }

QString CSingleInstance::SocketPath() const { return m_folder + m_name + QStringLiteral(".sock"); }
QString CSingleInstance::LockPath() const { return m_folder + m_name + QStringLiteral(".lock"); }

CSingleInstance::EClaim CSingleInstance::Claim() {
  m_problem.clear();
  const std::string name = m_name.toStdString();
  std::string why;
  if (m_folder.isEmpty()) {
    m_folder = QString::fromStdString(ChooseInstanceFolder(&CAppDir::ProcessEnv, getuid(), name, why));
  } else {
    why = InstanceFolderProblem(m_folder.toStdString(), name, getuid(), false);
    if (!why.empty()) m_folder.clear();
  }
  const std::string cannotStart = UiText("CSingleInstance", "計測プログラムを起動できません: ");
  if (m_folder.isEmpty()) {
    m_problem = QString::fromStdString(cannotStart + why);
    return EClaim::CannotRun;
  }

  const QDeadlineTimer deadline(m_answerWaitMs);
  for (;;) {
    switch (m_lock.TryLock(LockPath().toStdString(), getuid())) {
      case CInstanceLock::EResult::Held:
        return Listen();
      case CInstanceLock::EResult::Failed:
        m_problem = QString::fromStdString(cannotStart + m_lock.Problem());
        return EClaim::CannotRun;
      case CInstanceLock::EResult::Busy:
        break;
    }
    if (WakeOther(deadline)) return EClaim::WokeOther;
    if (deadline.hasExpired()) break;
    // The holder may be starting (not listening yet) or ending (lock about to go).
    RunEventsFor(std::min(kRetryMs, RemainingMs(deadline)));
  }
  m_problem = QString::fromStdString(
      WithArg(UiText("CSingleInstance", "計測プログラムは既に起動していますが、応答がありません（%1）。"
                                        "しばらく待ってから、その画面を確かめてください。"),
              SocketPath().toStdString()));
  return EClaim::OtherNotAnswering;
}

CSingleInstance::EClaim CSingleInstance::Listen() {
  // Whatever lies at the socket's place is a leftover: the lock says nobody
  // else is running. Our own folder, so we may remove it.
  const QByteArray socketPath = SocketPath().toLocal8Bit();
  struct stat info {};
  if (::lstat(socketPath.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(socketPath.constData());
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(SocketPath())) {
    // The rule still holds (the lock); only a later start cannot bring this one to the front.
    std::fprintf(stderr, "karvo: the wake-up socket %s cannot be opened: %s\n", socketPath.constData(),
                 qPrintable(m_server->errorString()));
    return EClaim::Claimed;
  }
  connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::Answer);
  return EClaim::Claimed;
}

void CSingleInstance::Answer() {
  while (QLocalSocket* peer = m_server->nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    if (!PeerIsThisUser(*peer)) {
      peer->abort();
      peer->deleteLater();
      continue;
    }
    emit WakeRequested();
    peer->write(kAnswer);
    peer->flush();
    peer->disconnectFromServer();
  }
}

bool CSingleInstance::WakeOther(const QDeadlineTimer& deadline) {
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  if (socket.state() != QLocalSocket::ConnectedState &&
      !socket.waitForConnected(std::min(kRetryMs, RemainingMs(deadline))))
    return false;
  if (!PeerIsThisUser(socket)) return false;
  QByteArray answer;
  for (;;) {
    answer += socket.readAll();
    if (answer.contains('\n') || socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired()) break;
    RunEventsFor(RemainingMs(deadline), &socket);
  }
  answer += socket.readAll();
  return answer.startsWith(kAnswer);
}
