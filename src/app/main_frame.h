#pragma once
// The application's only top-level window. Posted commands arrive here as
// CCommandEvents and are routed like accelerator commands: the view first,
// then the frame itself, then the application. The frame's key table turns
// keys into the same command numbers.
#include <QMainWindow>
#include <QPointer>

#include "app/command_ids.h"

class CKarvoDoc;
class CKarvoView;
class CAcceleratorFilter;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMainFrame(CKarvoDoc* document, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // The creation hook; false ends the application.
  bool Create();
  // Takes the view as the frame's only client window.
  void SetView(CKarvoView* view);
  CKarvoView* View() const { return m_view; }
  CKarvoDoc* Document() const { return m_document; }

  // Routes one command: view, frame, application. True when someone handled it.
  bool RouteCommand(CommandId command);

 protected:
  bool event(QEvent* event) override;
  // The frame's own commands; false when the frame does not handle it.
  virtual bool OnCommand(CommandId command);
  void OnAppStartup();

 private:
  CKarvoDoc* m_document;
  QPointer<CKarvoView> m_view;
  CAcceleratorFilter* m_keys = nullptr;
};
