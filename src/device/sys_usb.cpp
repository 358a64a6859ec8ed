/*
 * Handles the unit's USB device events for the main frame. Arrival posts ID_APM_UPD_USBDEVICE.
 * Interface removal runs device loss and also posts it. Handle removal runs device loss only.
 * Device loss and DeviceUpdate both clear the shared link flags in m_ctx.link, reset the
 * scheduler's unit links and close the unit, but DeviceUpdate reopens it first.
 */
#include "device/sys_usb.h"

#include "device/link_context.h"
#include "platform/command_ids.h"

CSysUSB::CSysUSB(CLinkContext& context, ILinkScheduler& scheduler)
    : CUnitUSB(context.port), m_ctx(context), m_scheduler(scheduler) {}

CSysUSB::~CSysUSB() { CloseUnit(); }

void CSysUSB::OnDeviceArrival() { m_ctx.PostToMainFrame(ID_APM_UPD_USBDEVICE); }

bool CSysUSB::OpenUnitAnswers() const {
  const CLinkState& link = m_ctx.link;
  return IsUnitOpen() && link.unitMatched && link.unitReady && link.statusReadingEnabled && !link.linkStale;
}

void CSysUSB::OnInterfaceRemoved() {
  DeviceLoss();
  m_ctx.PostToMainFrame(ID_APM_UPD_USBDEVICE);
}

void CSysUSB::OnHandleRemoved() { DeviceLoss(); }

void CSysUSB::DeviceLoss() {
  CLinkState& link = m_ctx.link;
  link.unitMatched = false;
  link.unitReady = false;
  link.statusReadingEnabled = false;
  link.linkStale = true;
  m_scheduler.ResetUnitLinks();
  CloseUnit();
}

bool CSysUSB::DeviceUpdate() {
  CloseUnit();
  const bool opened = OpenUnit();

  CLinkState& link = m_ctx.link;
  link.unitMatched = false;
  link.unitReady = false;
  link.linkStale = true;
  // unitMatched and the heartbeat change time are set only when the port holds a handle.
  if (HasValidHandle()) {
    link.unitMatched = IsUnitOpen();
    link.heartbeatChangeTime = m_ctx.clock.NowMs();
  }
  link.lastHeartbeat = 0;
  m_scheduler.ResetUnitLinks();

  // A pending mode change is left alone. Otherwise an opened unit requests UnitInit, and a failed
  // open drops to Idle unless the scheduler is already there.
  if (!m_scheduler.IsChangePending()) {
    if (opened) {
      m_scheduler.RequestMode(ELinkMode::UnitInit);
    } else if (m_scheduler.Mode() != ELinkMode::Idle) {
      m_scheduler.RequestMode(ELinkMode::Idle);
    }
  }
  return opened;
}
