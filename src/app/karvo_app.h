#pragma once
// The application object: parses the command line, creates the settings
// document, the main frame and the view, and posts the start-up command to
// the frame. It also handles the standard exit and about commands.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "app/app_command_line.h"
#include "platform/app_dir.h"
#include "app/app_reg.h"
#include "platform/command_ids.h"

class CKarvoDoc;
class CMainFrame;
class CKarvoView;

class CKarvoApp : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kAppUserModelId = "Karvo.AppID.NoVersion";

  CKarvoApp();
  ~CKarvoApp() override;
  CKarvoApp(const CKarvoApp&) = delete;
  CKarvoApp& operator=(const CKarvoApp&) = delete;

  // The one application object, or nullptr before it exists.
  static CKarvoApp* Instance();

  // Runs the start-up steps; false means the process must end.
  bool InitInstance(const std::vector<std::string>& args);
  int ExitInstance();

  // Standard commands reaching the application at the end of the routing.
  bool OnCommand(CommandId command);
  void OnAppExit();
  void OnAppAbout();

  std::int32_t DeveloperMode() const { return m_developerMode; }
  std::int32_t MaintenanceMode() const { return m_maintenanceMode; }
  const CAppDir& AppDir() const { return m_appDir; }
  const CAppCommandLine& CommandLine() const { return m_commandLine; }

  // The document stores itself here when it is created.
  CKarvoDoc* Document() const { return m_document; }
  void SetDocument(CKarvoDoc* document) { m_document = document; }
  CMainFrame* MainFrame() const { return m_frame.get(); }
  CKarvoView* View() const;

 protected:
  bool event(QEvent* event) override;

 private:
  bool ProcessShellCommand();

  std::int32_t m_developerMode = 0;
  std::int32_t m_maintenanceMode = 0;
  CKarvoDoc* m_document = nullptr;
  CAppDir m_appDir;
  CAppReg m_appReg;
  CAppCommandLine m_commandLine;
  std::unique_ptr<CKarvoDoc> m_ownedDocument;
  std::unique_ptr<CMainFrame> m_frame;
};

// Shorthand for window code.
inline CKarvoApp* KarvoApp() { return CKarvoApp::Instance(); }
