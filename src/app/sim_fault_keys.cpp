/*
 * Installs two application-wide shortcuts on the main window. One opens or closes a fault panel
 * that is created on first use. The other flips the simulated unplug fault. Fault changes go
 * through LinkRun with the executor, so they happen on the link's side when an executor is given.
 */
#include "app/sim_fault_keys.h"

#include <QShortcut>
#include <QWidget>

#include "app/sim_fault_panel.h"
#include "device/link_executor.h"
#include "sim/sim_fault_switch.h"

CSimFaultKeys::CSimFaultKeys(QWidget* window, CSimFaultSwitch& faults, ILinkExecutor* exec)
    : QObject(window), m_window(window), m_faults(faults), m_exec(exec) {
  // Application-wide, so the keys also work while the panel has the focus.
  auto* panel = new QShortcut(PanelKey(), window);
  panel->setContext(Qt::ApplicationShortcut);
  connect(panel, &QShortcut::activated, this, &CSimFaultKeys::TogglePanel);
  auto* unplug = new QShortcut(UnplugKey(), window);
  unplug->setContext(Qt::ApplicationShortcut);
  connect(unplug, &QShortcut::activated, this, &CSimFaultKeys::ToggleUnplug);
}

// The panel deletes itself on close, and the QPointer member then reads null, so the next press
// builds a fresh panel.
void CSimFaultKeys::TogglePanel() {
  if (m_panel == nullptr) {
    m_panel = new CSimFaultPanel(m_faults, m_exec, m_window);
    m_panel->setAttribute(Qt::WA_DeleteOnClose);
  }
  if (m_panel->isVisible()) {
    m_panel->close();
    return;
  }
  m_panel->show();
  m_panel->raise();
}

void CSimFaultKeys::ToggleUnplug() {
  // The unplug state is read and flipped inside one LinkRun call. Any open panel is then refreshed
  // so that its check box matches.
  const SSimFaultSetting unplug = DefaultSimFaultSetting(ESimFault::Unplug);
  (void)LinkRun(m_exec, [&] { m_faults.Set(unplug, !m_faults.IsOn(ESimFault::Unplug)); });
  if (m_panel != nullptr) m_panel->Refresh();
}
