#pragma once
// One running program per user: the first start listens on a per-user local
// socket; a second start connects to it, which wakes the first (it comes to
// the front), and then ends.
#include <QObject>
#include <QString>

class QLocalServer;

class CSingleInstance final : public QObject {
  Q_OBJECT

 public:
  // name: the per-user rendezvous (the default adds the user id to "Karvo2MainWClass").
  explicit CSingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
  ~CSingleInstance() override;

  // True when this is the only instance (and it now listens); false when another
  // instance runs and has been woken.
  bool Claim();

  static QString DefaultName();

 signals:
  // Another start asked the running program to come to the front.
  void WakeRequested();

 private:
  bool WakeOther();

  QString m_name;
  QLocalServer* m_server = nullptr;
};
