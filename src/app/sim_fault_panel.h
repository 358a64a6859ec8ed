#pragma once
// The developer's fault panel: one row per fault of the simulated unit, each
// with a check box that switches it while the program runs and, where the
// fault takes one, its value (a request code, an endpoint, a line count, an
// alarm word). A row is read as the item of a --sim-faults plan, so the panel
// and the command line take the same values. Faults the schedule switches
// show up in the panel too.
#include <QDialog>
#include <QTimer>
#include <array>

#include "sim/sim_fault_plan.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class CSimFaultSwitch;
class ILinkExecutor;

class CSimFaultPanel : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 200;

  // `exec` reaches the simulated unit on the link's side (null: at once).
  explicit CSimFaultPanel(CSimFaultSwitch& faults, ILinkExecutor* exec = nullptr, QWidget* parent = nullptr);

  // The check boxes follow the faults as they are now.
  void Refresh();
  // For tests: the parts of a fault's row (the value parts may be nullptr).
  QCheckBox* CheckBox(ESimFault fault) const { return Row(fault).check; }
  QLineEdit* ValueEdit(ESimFault fault) const { return Row(fault).edit; }
  QComboBox* ValueChoice(ESimFault fault) const { return Row(fault).choice; }
  // The last message (a bad value), empty when the last switch went through.
  QString Message() const;

 private:
  struct SRow {
    QCheckBox* check = nullptr;
    QLineEdit* edit = nullptr;
    QComboBox* choice = nullptr;
  };
  const SRow& Row(ESimFault fault) const { return m_rows[static_cast<std::size_t>(fault)]; }
  void Toggle(ESimFault fault, bool on);

  CSimFaultSwitch& m_faults;
  ILinkExecutor* m_exec;
  std::array<SRow, kSimFaultCount> m_rows{};
  QLabel* m_message = nullptr;
  QLabel* m_count = nullptr;
  QTimer m_refresh;
};
