#pragma once
// The one device holder of the program: the unit's expected model code and
// what happens when the unit arrives, is lost or has to be reopened. The
// main frame creates it with its window, forwards device events here and
// deletes it with the window.
#include <cstdint>

#include "device/unit_usb.h"

class CLinkContext;

class CSysUSB final : public CUnitUSB {
 public:
  static constexpr std::uint16_t kModelCode = 0x0768;

  // Registers itself as the context's holder for its lifetime.
  explicit CSysUSB(CLinkContext& context);
  ~CSysUSB() override;

  std::uint16_t ModelCode() const { return kModelCode; }

  // Device events. Arrival posts 32772 to the main frame; removal of the
  // device interface runs device loss and posts 32772; removal of the handle
  // runs device loss only. After device loss the main frame tells the view
  // the unit is gone (when the view had it initialised).
  void OnDeviceArrival();
  void OnInterfaceRemoved();
  void OnHandleRemoved();

  // Device loss: flags down, the parameter unit's link state reset, unit closed.
  void DeviceLoss();
  // Device update (32772, and at start-up): reopen, reset the link state and
  // ask the scheduler for mode 1 (found) or 0 (not found). Returns whether
  // the unit was opened.
  bool DeviceUpdate();

 private:
  void ResetParameterLink();

  CLinkContext& m_ctx;
};
