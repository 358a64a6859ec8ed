#pragma once
// The USB the main frame's device link talks to: the unit through libusb, or
// the built-in simulated unit (with an optional trace of every transfer).
// It also carries arrival and removal news to the frame, on the UI thread.
#include <functional>
#include <memory>
#include <string>

#include "app/usb_choice.h"
#include "platform/clock.h"
#include "platform/usb_port.h"

class CLibusbPort;
class CUsbEventPump;
class CSimUnit;
class CSimUsbPort;
class CSimTrace;

class CUsbBackend {
 public:
  // error is set (and the result still usable, without trace) when the trace file cannot be written.
  explicit CUsbBackend(const SUsbChoice& choice, std::string& error);
  ~CUsbBackend();
  CUsbBackend(const CUsbBackend&) = delete;
  CUsbBackend& operator=(const CUsbBackend&) = delete;

  IUsbPort& Port();
  bool Simulated() const { return m_simPort != nullptr; }
  // libusb could be started (always true for the simulated unit).
  bool Ready() const;
  // Arrival (true) and removal (false) of the unit; call once the handler can take them.
  void SetDeviceEventHandler(std::function<void(bool arrived)> handler);
  // The unit is present but the user may not open it.
  bool PermissionProblem() const;
  CSimUnit* SimUnit() { return m_simUnit.get(); }

 private:
  std::unique_ptr<CLibusbPort> m_libusb;
  std::unique_ptr<CUsbEventPump> m_pump;
  CSteadyClock m_simClock;
  std::unique_ptr<CSimUnit> m_simUnit;
  std::unique_ptr<CSimUsbPort> m_simPort;
  std::unique_ptr<CSimTrace> m_trace;
};
