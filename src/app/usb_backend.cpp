#include "app/usb_backend.h"

#include "platform/libusb_port.h"
#include "platform/unit_ids.h"
#include "platform/usb_event_pump.h"
#include "sim/sim_trace.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"

CUsbBackend::CUsbBackend(const SUsbChoice& choice, std::string& error) {
  error.clear();
  if (!choice.simulated) {
    m_libusb = std::make_unique<CLibusbPort>();
    return;
  }
  m_simUnit = std::make_unique<CSimUnit>(m_simClock);
  m_simPort = std::make_unique<CSimUsbPort>(*m_simUnit);
  if (!choice.traceFile.empty()) {
    m_trace = std::make_unique<CSimTrace>();
    if (m_trace->Open(choice.traceFile))
      m_simPort->SetObserver(m_trace.get());
    else
      error = "cannot write the trace file " + choice.traceFile;
  }
}

CUsbBackend::~CUsbBackend() {
  m_pump.reset();
  if (m_simPort) m_simPort->SetObserver(nullptr);
}

IUsbPort& CUsbBackend::Port() {
  if (m_simPort) return *m_simPort;
  return *m_libusb;
}

bool CUsbBackend::Ready() const { return m_simPort != nullptr || m_libusb->Ready(); }

void CUsbBackend::SetDeviceEventHandler(std::function<void(bool arrived)> handler) {
  if (m_simPort) {
    m_simPort->SetHotplugHandler(std::move(handler));
    return;
  }
  const bool wanted = static_cast<bool>(handler);
  m_libusb->SetDeviceEventHandler(std::move(handler));
  if (!wanted)
    m_pump.reset();
  else if (!m_pump)
    m_pump = std::make_unique<CUsbEventPump>(*m_libusb);
}

bool CUsbBackend::PermissionProblem() const {
  return m_libusb != nullptr &&
         m_libusb->LastOpenFailure() == CLibusbPort::OpenFailure::Permission &&
         m_libusb->LastFailedProductId() == kUnitProductId;
}
