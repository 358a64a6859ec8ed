#include "app/main_frame.h"

#include <QScreen>

#include "app/accelerator_table.h"
#include "app/karvo_app.h"
#include "app/posted_command.h"
#include "screen/karvo_view.h"

CMainFrame::CMainFrame(CKarvoDoc* document, QWidget* parent)
    : QMainWindow(parent), m_document(document) {
  setWindowTitle(QStringLiteral("Karvo"));
  m_keys = new CAcceleratorFilter(this, CAcceleratorTable::MainFrame(),
                                  [this](CommandId command) { RouteCommand(command); });
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::Create() { return true; }

void CMainFrame::SetView(CKarvoView* view) {
  m_view = view;
  setCentralWidget(view);
}

bool CMainFrame::RouteCommand(CommandId command) {
  if (m_view != nullptr && m_view->OnCommand(command)) return true;
  if (OnCommand(command)) return true;
  CKarvoApp* app = KarvoApp();
  return app != nullptr && app->OnCommand(command);
}

bool CMainFrame::OnCommand(CommandId command) {
  switch (command) {
    case ID_APM_APP_STARTUP:
      OnAppStartup();
      return true;
    default:
      return false;
  }
}

void CMainFrame::OnAppStartup() {
  // Without a window manager a full-screen request alone leaves the window at
  // its default size, so place it over the whole screen first.
  if (const QScreen* display = screen()) setGeometry(display->geometry());
  showFullScreen();
  if (m_view != nullptr) PostCommand(m_view, ID_APM_INI_WNDLOC);
}

bool CMainFrame::event(QEvent* event) {
  if (event->type() == CCommandEvent::EventType()) {
    RouteCommand(static_cast<CCommandEvent*>(event)->Command());
    return true;
  }
  return QMainWindow::event(event);
}
