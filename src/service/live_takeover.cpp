#include "service/live_takeover.h"

#include "app/posted_command.h"
#include "platform/command_ids.h"
#include "device/unit_usb_cap.h"
#include "screen/view_dialog_host.h"

bool DispatchTakenOver(QEvent* event, const std::function<void()>& onStatus,
                       const std::function<void()>& onCapture) {
  if (event->type() != CCommandEvent::EventType()) return false;
  const auto command = static_cast<CCommandEvent*>(event)->Command();
  if (command == ID_APM_UPD_STATUS) onStatus();
  if (command == ID_APM_UPD_CAPTURE) onCapture();
  return true;
}

CLiveTakeover::CLiveTakeover(CUnitUsbCap& cap, IViewDialogHost& host, QObject& receiver)
    : m_cap(cap), m_host(host), m_target(CQtCommandPoster::TargetOf(&receiver)) {}

CLiveTakeover::~CLiveTakeover() { Release(); }

void CLiveTakeover::TakeFrames(bool setGeometry) {
  m_cap.SetNotifyWindow(m_target);
  m_frames = true;
  if (m_cap.IsCapturing()) return;
  if (setGeometry) m_cap.SetLiveGeometryDefaults();
  m_cap.StartLiveCapture();
}

void CLiveTakeover::TakeStatus() {
  m_host.SetStatusReceiver(m_target);
  m_status = true;
}

void CLiveTakeover::Release() {
  if (m_status && m_host.StatusReceiver() == m_target) m_host.SetStatusReceiver(nullptr);
  m_status = false;
  if (m_frames) {
    m_cap.StopLiveCapture();
    if (m_cap.NotifyWindow() == m_target) m_cap.SetNotifyWindow(nullptr);
    m_frames = false;
  }
}
