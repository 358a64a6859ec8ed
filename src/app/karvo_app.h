#pragma once
// The application object: parses the command line, creates the settings
// document, the main frame and the view, and posts the start-up command to
// the frame. It also handles the standard exit and about commands, which the
// frame hands on at the end of its routing.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "app/app_command_line.h"
#include "app/main_frame.h"
#include "platform/app_dir.h"
#include "platform/command_ids.h"

class CKarvoDoc;
class CKarvoView;
class CRecordViewerWindow;
class IDriveProbe;
class IFolderDialogs;

// The start-up record-folder check's dialogues and drive probe; null members
// get the program's own (Qt dialogues, the system's drives).
struct SStartupFolderCheck {
  IFolderDialogs* dialogs = nullptr;
  const IDriveProbe* drives = nullptr;
};

class CKarvoApp : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kAppUserModelId = "Karvo.AppID.NoVersion";
  // Here the desktop entry's name groups the windows and finds the icon.
  static constexpr const char* kDesktopFileName = "com.ostrelapps.Karvo";

  // `frame` is what the main frame is made with (main() sets the USB choice
  // and the instance name; tests their message function); the application
  // adds itself as the end of the command routing.
  explicit CKarvoApp(CMainFrame::SPlatform frame = {}, SStartupFolderCheck folderCheck = {});
  ~CKarvoApp() override;
  CKarvoApp(const CKarvoApp&) = delete;
  CKarvoApp& operator=(const CKarvoApp&) = delete;

  // Runs the start-up steps; false means the process must end.
  bool InitInstance(const std::vector<std::string>& args);
  int ExitInstance();

  // Standard commands reaching the application at the end of the routing.
  bool OnCommand(CommandId command);
  void OnAppExit();
  // SIGTERM / SIGINT: dialogs still open are closed, then the usual exit.
  void EndOnSignal();
  void OnAppAbout();
  // The record viewer over the main frame, opened at the record folder (ID_APM_OPEN_RECORD_VIEWER).
  void OnOpenRecordViewer();
  CRecordViewerWindow* RecordViewer() const { return m_viewer.get(); }

  std::int32_t DeveloperMode() const { return m_developerMode; }
  std::int32_t MaintenanceMode() const { return m_maintenanceMode; }
  const CAppDir& AppDir() const { return m_appDir; }
  const CAppCommandLine& CommandLine() const { return m_commandLine; }

  CKarvoDoc* Document() const { return m_document; }
  CMainFrame* MainFrame() const { return m_frame.get(); }
  CKarvoView* View() const;
  // InitInstance failed only because a running instance was woken.
  bool GaveWayToRunningInstance() const { return m_gaveWay; }

 protected:
  bool event(QEvent* event) override;

 private:
  bool ProcessShellCommand();

  std::int32_t m_developerMode = 0;
  std::int32_t m_maintenanceMode = 0;
  CMainFrame::SPlatform m_frameSetup;
  SStartupFolderCheck m_folderCheck;
  CKarvoDoc* m_document = nullptr;
  CAppDir m_appDir;
  CAppCommandLine m_commandLine;
  std::unique_ptr<CKarvoDoc> m_ownedDocument;
  std::unique_ptr<CMainFrame> m_frame;
  std::unique_ptr<CRecordViewerWindow> m_viewer;
  int m_signalRetries = 0;
  bool m_gaveWay = false;
};
