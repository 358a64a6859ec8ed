/*
 * Drives the port's event handling from the Qt loop. With hotplug it watches the port's event
 * descriptors with notifiers; with a port that is only ready it starts a rescan timer; otherwise
 * it does neither.
 */
#include "platform/usb_event_pump.h"

#include <QSocketNotifier>

#include "platform/libusb_port.h"

CUsbEventPump::CUsbEventPump(CLibusbPort& port, QObject* parent) : QObject(parent), m_port(port) {
  if (m_port.HasHotplug()) {
    for (int fd : m_port.EventFds()) {
      auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      connect(notifier.get(), &QSocketNotifier::activated, this, [this] { HandleEvents(); });
      m_notifiers.push_back(std::move(notifier));
    }
  } else if (m_port.Ready()) {
    m_rescan.setInterval(kRescanMs);
    connect(&m_rescan, &QTimer::timeout, this, [this] { m_port.Rescan(); });
    m_rescan.start();
  }
  // News that arrives inside a transfer waits for the event loop.
  m_port.SetWakeHandler([this] {
    QMetaObject::invokeMethod(this, [this] { HandleEvents(); }, Qt::QueuedConnection);
  });
}

// The handler is cleared so the port no longer keeps a callback that captures this pump.
CUsbEventPump::~CUsbEventPump() { m_port.SetWakeHandler(nullptr); }

void CUsbEventPump::HandleEvents() { m_port.HandleEvents(); }
