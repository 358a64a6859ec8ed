/*
 * Takes the view's live frames and status updates for a dialog through IViewDialogHost, gives them
 * back, and routes the commands posted to the dialog. Release gives back only what is still held,
 * so the destructor can run it again after an explicit Release.
 */
#include "service/live_takeover.h"

#include "platform/command_ids.h"
#include "platform/posted_command.h"
#include "screen/view_dialog_host.h"

bool DispatchTakenOver(QEvent* event, const std::function<void()>& onStatus,
                       const std::function<void()>& onCapture) {
  if (event->type() != CCommandEvent::EventType()) return false;
  const auto command = static_cast<CCommandEvent*>(event)->Command();
  if (command == ID_APM_UPD_STATUS) onStatus();
  if (command == ID_APM_UPD_CAPTURE) onCapture();
  // Any command event counts as handled, even one that is neither update.
  return true;
}

CLiveTakeover::CLiveTakeover(IViewDialogHost& host, QObject& receiver)
    : m_host(host), m_target(CQtCommandPoster::TargetOf(&receiver)) {}

CLiveTakeover::~CLiveTakeover() { Release(); }

void CLiveTakeover::TakeFrames() {
  if (m_frames) return;
  m_host.TakeLivePicture(this, m_target);
  m_frames = true;
}

void CLiveTakeover::TakeStatus() {
  m_host.SetStatusReceiver(m_target);
  m_status = true;
}

void CLiveTakeover::Release() {
  // The receiver is cleared only while it is still this target, so a receiver set by another taker
  // stays in place.
  if (m_status && m_host.StatusReceiver() == m_target) m_host.SetStatusReceiver(nullptr);
  m_status = false;
  if (m_frames) {
    m_host.GiveBackLivePicture(this);
    m_frames = false;
  }
}
