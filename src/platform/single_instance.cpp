#include "platform/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kConnectWaitMs = 1000;
constexpr char kWake[] = "wake\n";
}  // namespace

CSingleInstance::CSingleInstance(QString name, QObject* parent)
    : QObject(parent), m_name(std::move(name)) {}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultName() {
  return QStringLiteral("Karvo2MainWClass-%1").arg(static_cast<qulonglong>(getuid()));
}

bool CSingleInstance::WakeOther() {
  QLocalSocket socket;
  socket.connectToServer(m_name);
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  socket.write(kWake);
  socket.waitForBytesWritten(kConnectWaitMs);
  socket.disconnectFromServer();
  return true;
}

bool CSingleInstance::Claim() {
  if (WakeOther()) return false;
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(m_name)) {
    // Nobody answered, so the socket was left behind by a program that died.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) return true;  // run anyway; a second start then also runs
  }
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      emit WakeRequested();
    }
  });
  return true;
}
