#pragma once
// The one device holder of the program: what happens when the unit arrives,
// is lost or has to be reopened. The main frame creates it with its window,
// forwards device events here and deletes it with the window; the units
// reach the unit through its transfer primitives (IUnitTransfers).
#include <cstdint>

#include "device/link_scheduler.h"
#include "device/unit_usb.h"

class CLinkContext;

class CSysUSB final : public CUnitUSB {
 public:
  CSysUSB(CLinkContext& context, ILinkScheduler& scheduler);
  ~CSysUSB() override;

  // Device events. Arrival posts ID_APM_UPD_USBDEVICE to the main frame;
  // removal of the device interface runs device loss and posts it too;
  // removal of the handle runs device loss only. After device loss the main
  // frame tells the view the unit is gone (when the view had it initialised).
  void OnDeviceArrival();
  // The unit open now is in service and its status heartbeat is current. An
  // arrival is then news of another device of its kind or a repeat, and the
  // main frame ignores it: reopening would initialise the unit again under a
  // running measurement.
  bool OpenUnitAnswers() const;
  void OnInterfaceRemoved();
  void OnHandleRemoved();

  // Device loss: flags down, the units' link state reset, unit closed.
  void DeviceLoss();
  // Device update (ID_APM_UPD_USBDEVICE, and at start-up): reopen, reset the
  // link state and ask the scheduler for unit initialisation (found) or idle
  // (not found). Returns whether the unit was opened.
  bool DeviceUpdate();

 private:
  CLinkContext& m_ctx;
  ILinkScheduler& m_scheduler;
};
