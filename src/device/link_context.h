#pragma once
// What every device unit shares: the injected USB port, clock, poster and
// waiter, the link state with the status buffer, and the holder, scheduler
// and main frame they work with. The owner (the main frame) creates it first
// and passes it to the holder, the scheduler and the units.
#include <cstdint>

#include "device/link_state.h"
#include "platform/clock.h"
#include "platform/command_poster.h"
#include "platform/usb_port.h"

class CSysUSB;
class CUsbPollingProc;
class IWaiter;

class CLinkContext {
 public:
  using TraceSink = void (*)(void* sinkContext, const char* text);

  CLinkContext(IUsbPort& port, IClock& clock, ICommandPoster& poster, IWaiter& waiter);
  CLinkContext(const CLinkContext&) = delete;
  CLinkContext& operator=(const CLinkContext&) = delete;

  IUsbPort& port;
  IClock& clock;
  ICommandPoster& poster;
  IWaiter& waiter;
  CLinkState link;

  CSysUSB* holder = nullptr;             // registered by the holder while it lives
  CUsbPollingProc* scheduler = nullptr;  // stored by the first BindUnit
  PostTarget mainFrame = nullptr;        // receives 32772 and 32774
  std::uint16_t expectedModelCode = 0x0768;

  // The device object has a valid handle.
  bool DeviceOpen() const;
  void PostToMainFrame(std::uint32_t command);

  // Short diagnostic lines (failed capture transfers); standard error unless replaced.
  void SetTraceSink(TraceSink sink, void* sinkContext);
  void Trace(const char* text);

 private:
  TraceSink m_traceSink;
  void* m_traceContext = nullptr;
};
