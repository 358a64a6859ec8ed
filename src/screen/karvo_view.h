#pragma once
// The operator screen. Commands posted to it, and commands the frame routes
// to it, arrive in OnCommand.
#include <QWidget>
#include <functional>

#include "app/command_ids.h"

class CKarvoDoc;

class CKarvoView : public QWidget {
  Q_OBJECT

 public:
  explicit CKarvoView(CKarvoDoc* document, QWidget* parent = nullptr);
  ~CKarvoView() override;

  // True when the view handled the command.
  virtual bool OnCommand(CommandId command);

  CKarvoDoc* Document() const { return m_document; }
  std::int32_t DeveloperMode() const { return m_developerMode; }
  std::int32_t MaintenanceMode() const { return m_maintenanceMode; }
  bool WindowPlaced() const { return m_windowPlaced; }

  // Asks whether to end the program; the exit dialog by default (tests replace it).
  void SetExitConfirmation(std::function<bool(QWidget*)> confirm) { m_confirmExit = std::move(confirm); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Esc: ask, then end the program.
  void OnEscKeyDown();
  // The exit command goes to the frame, which passes it to the application.
  void IssueExit();

 private:
  CKarvoDoc* m_document;
  std::int32_t m_developerMode = 0;
  std::int32_t m_maintenanceMode = 0;
  bool m_windowPlaced = false;
  std::function<bool(QWidget*)> m_confirmExit;
};
