#include "screen/karvo_view.h"

#include <QPainter>

#include "app/exit_app_dlg.h"
#include "app/posted_command.h"

CKarvoView::CKarvoView(CKarvoDoc* document, const SViewModes& modes, QWidget* parent)
    : QWidget(parent), m_document(document), m_modes(modes), m_confirmExit(&CExitAppDlg::Confirm) {
  setFocusPolicy(Qt::StrongFocus);
}

CKarvoView::~CKarvoView() = default;

bool CKarvoView::OnCommand(CommandId command) {
  switch (command) {
    case ID_APM_INI_WNDLOC:
      m_windowPlaced = true;
      return true;
    case ID_APM_ESC_KEY_DOWN:
      OnEscKeyDown();
      return true;
    case IDC_BTN_APP_EXIT:
      IssueExit();
      return true;
    default:
      return false;
  }
}

void CKarvoView::OnEscKeyDown() {
  if (m_confirmExit && m_confirmExit(this)) IssueExit();
}

void CKarvoView::IssueExit() {
  QWidget* frame = window();
  PostCommand(frame != this ? frame : nullptr, ID_APP_EXIT);
}

void CKarvoView::RequestCaptionToggle() {
  QWidget* frame = window();
  PostCommand(frame != this ? frame : nullptr, ID_APM_TOGGLE_CAPTION);
}

bool CKarvoView::event(QEvent* event) {
  if (event->type() == CCommandEvent::EventType()) {
    OnCommand(static_cast<CCommandEvent*>(event)->Command());
    return true;
  }
  return QWidget::event(event);
}

void CKarvoView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
}
