#include "app/karvo_app.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <QGuiApplication>

#include "app/about_dlg.h"
#include "app/exit_app_dlg.h"
#include "app/main_frame.h"
#include "app/sim_fault_keys.h"
#include "app/usb_backend.h"
#include "imgsetup/img_setup_openers.h"
#include "platform/karvo_doc.h"
#include "platform/keyboard_back.h"
#include "platform/posted_command.h"
#include "run/msr_run_control.h"
#include "screen/karvo_view.h"
#include "screen/view_run_screen.h"
#include "service/service_openers.h"
#include "viewer/record_viewer_window.h"
#include "widgets/font_store.h"

CKarvoApp::CKarvoApp(CMainFrame::SPlatform frame, SStartupFolderCheck folderCheck)
    : m_frameSetup(std::move(frame)), m_folderCheck(folderCheck) {
  m_frameSetup.application = [this](CommandId command) { return OnCommand(command); };
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
}

CKarvoApp::~CKarvoApp() {
  // The frame goes first: its destroy path may still ask for the document.
  m_frame.reset();
  m_ownedDocument.reset();
}

CKarvoView* CKarvoApp::View() const { return m_frame ? m_frame->View() : nullptr; }

bool CKarvoApp::InitInstance(const std::vector<std::string>& args) {
  // Settings live under "OstrelApps" / "Karvo".
  QCoreApplication::setOrganizationName(QStringLiteral("OstrelApps"));
  QCoreApplication::setApplicationName(QStringLiteral("Karvo"));
  CFontStore::InstallFaceSubstitutions();

  m_appDir.Init(true, "OstrelApps", "KarvoUnit");

  m_commandLine.Parse(args);
  m_developerMode = m_commandLine.DeveloperFlag();
  m_maintenanceMode = m_commandLine.MaintenanceFlag();

  if (!ProcessShellCommand()) return false;

  m_frame->hide();
  m_frame->update();
  PostCommand(m_frame.get(), ID_APM_APP_STARTUP);
  return true;
}

// The new-document command: document (settings loaded), frame, view. File
// names on the command line do not open anything; the document is settings only.
bool CKarvoApp::ProcessShellCommand() {
  m_ownedDocument = std::make_unique<CKarvoDoc>(m_appDir.DocumentsFolder());
  m_document = m_ownedDocument.get();
  if (!m_ownedDocument->OnNewDocument()) return false;

  m_frame = std::make_unique<CMainFrame>(m_document, m_frameSetup);
  if (!m_frame->Create()) {
    m_gaveWay = m_frame->GaveWayToRunningInstance();
    m_frame.reset();
    return false;
  }
  auto* view = new CKarvoView(m_document, SViewModes{m_developerMode, m_maintenanceMode});
  view->SetDocumentsFolder(m_appDir.DocumentsFolder());
  view->SetExitConfirmation(&CExitAppDlg::Confirm);
  view->SetFolderDialogs(m_folderCheck.dialogs);
  view->SetDriveProbe(m_folderCheck.drives);
  m_frame->SetView(view);
  CMsrRunControl& run = AttachMeasurementRun(*view, *m_frame, *m_document,
                                             m_appDir.DataFolderReady() ? m_appDir.DataFolder() : std::string());
  const SScanSetupHook scan = ScanSetupHook(*view, m_document, m_developerMode != 0, m_maintenanceMode != 0);
  run.SetScanSetup(scan.open, scan.allowed);
  view->SetDialogOpeners(ServiceDialogOpeners());
  // The developer switches the simulated unit's faults from its own small window.
  if (m_developerMode != 0 && m_frame->Backend() != nullptr && m_frame->Backend()->SimFaults() != nullptr)
    new CSimFaultKeys(m_frame.get(), *m_frame->Backend()->SimFaults(), &m_frame->Executor());
  return true;
}

int CKarvoApp::ExitInstance() { return 0; }

bool CKarvoApp::OnCommand(CommandId command) {
  switch (command) {
    case ID_APP_EXIT:
      OnAppExit();
      return true;
    case ID_APP_ABOUT:
      OnAppAbout();
      return true;
    case ID_APM_OPEN_RECORD_VIEWER:
      OnOpenRecordViewer();
      return true;
    default:
      return false;
  }
}

void CKarvoApp::OnAppExit() {
  if (m_viewer) m_viewer->close();
  if (m_frame) m_frame->close();
}

void CKarvoApp::OnOpenRecordViewer() {
  if (!m_viewer) {
    m_viewer = std::make_unique<CRecordViewerWindow>();
    // No window manager hands the keyboard back to the operator screen.
    connect(m_viewer.get(), &CRecordViewerWindow::Closed, this, [this] { GiveKeyboardBack(m_frame.get()); });
  }
  if (m_frame) m_viewer->setGeometry(m_frame->geometry());
  if (m_document != nullptr) m_viewer->SetStartFolder(QString::fromStdString(m_document->SaveFolder()));
  m_viewer->show();
  m_viewer->raise();
  m_viewer->activateWindow();
  if (m_viewer->Tabs()->count() == 0) QTimer::singleShot(0, m_viewer.get(), &CRecordViewerWindow::OnOpen);
}

void CKarvoApp::EndOnSignal() {
  // A modal dialog runs its own loop: it is closed first and the exit comes
  // once that loop has ended. A dialog that will not close does not keep the
  // program alive.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != m_frame.get() && m_signalRetries < 20) {
    ++m_signalRetries;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    QTimer::singleShot(0, this, &CKarvoApp::EndOnSignal);
    return;
  }
  m_signalRetries = 0;
  OnAppExit();
  // The window may not be shown yet (a signal at the very start): end the loop anyway.
  QCoreApplication::quit();
}

void CKarvoApp::OnAppAbout() {
  CAboutDlg dialog(m_frame.get());
  dialog.exec();
}

bool CKarvoApp::event(QEvent* event) {
  if (event->type() == CCommandEvent::EventType()) {
    OnCommand(static_cast<CCommandEvent*>(event)->Command());
    return true;
  }
  return QObject::event(event);
}
