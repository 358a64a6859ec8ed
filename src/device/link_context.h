#pragma once
// What every part of the device link shares: the injected USB port, clock,
// poster and waiter, the link state with the status buffer, the main frame's
// post target and the trace sink. The owner creates it first; the scheduler,
// the holder and the units take it, and each other only through the narrow
// interfaces ILinkScheduler and IUnitTransfers.
#include <cstdint>

#include "device/link_state.h"
#include "platform/clock.h"
#include "platform/command_poster.h"
#include "platform/usb_port.h"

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

  // The window that receives ID_APM_UPD_USBDEVICE and ID_APM_FIN_INIT_UNIT; nobody by default.
  void SetMainFrame(PostTarget frame) { m_mainFrame = frame; }
  PostTarget MainFrame() const { return m_mainFrame; }
  void PostToMainFrame(std::uint32_t command);

  // Short diagnostic lines (failed capture transfers); standard error unless replaced.
  void SetTraceSink(TraceSink sink, void* sinkContext);
  void Trace(const char* text);

 private:
  PostTarget m_mainFrame = nullptr;
  TraceSink m_traceSink;
  void* m_traceContext = nullptr;
};
