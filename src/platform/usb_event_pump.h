#pragma once
// Brings the libusb port's arrival and removal news onto the UI thread: it
// watches the port's event descriptors with socket notifiers (or rescans
// every second where hotplug is missing) and lets the port deliver its news
// from the event loop, never from inside a transfer.
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class CLibusbPort;
class QSocketNotifier;

class CUsbEventPump final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRescanMs = 1000;

  explicit CUsbEventPump(CLibusbPort& port, QObject* parent = nullptr);
  ~CUsbEventPump() override;

  bool Rescanning() const { return m_rescan.isActive(); }

 private:
  void HandleEvents();

  CLibusbPort& m_port;
  std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
  QTimer m_rescan;
};
