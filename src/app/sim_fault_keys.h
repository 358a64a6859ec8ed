#pragma once
// The developer's keys for the simulated unit's faults, on the main window:
// Ctrl+Shift+F shows or hides the fault panel, Ctrl+Shift+U unplugs the unit
// or plugs it back in. Installed only in developer mode on the simulated unit.
#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include "app/sim_fault_panel.h"

class QWidget;
class CSimFaultSwitch;
class ILinkExecutor;

class CSimFaultKeys : public QObject {
  Q_OBJECT

 public:
  static QKeySequence PanelKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F); }
  static QKeySequence UnplugKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U); }

  // Lives as long as window; `exec` reaches the simulated unit on the link's side (null: at once).
  CSimFaultKeys(QWidget* window, CSimFaultSwitch& faults, ILinkExecutor* exec = nullptr);

  void TogglePanel();
  void ToggleUnplug();
  CSimFaultPanel* Panel() const { return m_panel; }

 private:
  QWidget* m_window;
  CSimFaultSwitch& m_faults;
  ILinkExecutor* m_exec;
  QPointer<CSimFaultPanel> m_panel;
};
