#include "device/sys_usb.h"

#include "platform/command_ids.h"
#include "device/link_context.h"
#include "device/unit_usb_ctl.h"
#include "device/usb_polling_proc.h"

CSysUSB::CSysUSB(CLinkContext& context) : CUnitUSB(context.port), m_ctx(context) {
  m_ctx.holder = this;
}

CSysUSB::~CSysUSB() {
  CloseUnit();
  if (m_ctx.holder == this) m_ctx.holder = nullptr;
}

void CSysUSB::OnDeviceArrival() { m_ctx.PostToMainFrame(ID_APM_UPD_USBDEVICE); }

void CSysUSB::OnInterfaceRemoved() {
  DeviceLoss();
  m_ctx.PostToMainFrame(ID_APM_UPD_USBDEVICE);
}

void CSysUSB::OnHandleRemoved() { DeviceLoss(); }

void CSysUSB::ResetParameterLink() {
  if (m_ctx.scheduler == nullptr) return;
  if (CUnitUsbCtl* parameter = m_ctx.scheduler->Unit(CUsbPollingProc::kParameterSlot)) {
    parameter->ResetLink();
  }
}

void CSysUSB::DeviceLoss() {
  CLinkState& link = m_ctx.link;
  link.unitMatched = false;
  link.unitReady = false;
  link.statusReadingEnabled = false;
  link.linkStale = true;
  ResetParameterLink();
  CloseUnit();
}

bool CSysUSB::DeviceUpdate() {
  CloseUnit();
  const bool opened = OpenUnit();

  CLinkState& link = m_ctx.link;
  link.unitMatched = false;
  link.unitReady = false;
  link.linkStale = true;
  if (HasValidHandle()) {
    link.unitMatched = IsUnitOpen();
    link.heartbeatChangeTime = m_ctx.clock.NowMs();
  }
  link.lastHeartbeat = 0;
  ResetParameterLink();

  if (CUsbPollingProc* scheduler = m_ctx.scheduler) {
    if (opened && !scheduler->IsChangePending()) {
      scheduler->RequestMode(1);
    } else if (!opened && scheduler->Mode() != 0 && !scheduler->IsChangePending()) {
      scheduler->RequestMode(0);
    }
  }
  return opened;
}
