/*
 * Builds a tool dialog with one row per simulated fault: a check box, a value editor or choice
 * list for some faults, and a description. Switching a row on turns it into a plan item and parses
 * it with the same parser as the command line; the fault is set only when that yields one event.
 * Every read and write of the fault switch goes through the link executor. A timer and each toggle
 * refresh the check boxes and the switched-on count from the switch.
 */
#include "app/sim_fault_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <string>

#include "device/link_executor.h"
#include "sim/sim_fault_switch.h"

namespace {

// What each fault does, for the developer at the panel (the names are the plan's).
const char* Description(ESimFault fault) {
  // Every enumerator has a case, so the trailing empty string is reached only for a value outside
  // the enum.
  switch (fault) {
    case ESimFault::Unplug: return "the unit is off the bus";
    case ESimFault::Refuse: return "acknowledge refuses request (hex; empty: any)";
    case ESimFault::Reject: return "reply refuses command (hex; empty: any)";
    case ESimFault::Timeout: return "transfers time out";
    case ESimFault::ShortReads: return "transfers move half their bytes";
    case ESimFault::FrozenHeartbeat: return "the heartbeat stops";
    case ESimFault::CorruptStatus: return "status end marker broken";
    case ESimFault::FastLines: return "extra lines per status read";
    case ESimFault::CaptureNotReady: return "capture state not ready";
    case ESimFault::WrongModel: return "another model code";
    case ESimFault::WinchAlarm: return "winch alarm word (hex)";
    case ESimFault::MainsOff: return "the PC runs on its battery";
    case ESimFault::BatteryLow: return "the PC's battery nearly empty";
  }
  return "";
}

// Gives a row editor its starting text. Refuse and Reject show zero as an empty field ("any") and
// other values as two-digit hex, e.g. 5 gives "0x05". FastLines is decimal. WinchAlarm is always
// four-digit hex, e.g. 5 gives "0x0005". Other faults have no editor.
QString ValueText(const SSimFaultSetting& setting) {
  switch (setting.fault) {
    case ESimFault::Refuse:
    case ESimFault::Reject:
      return setting.value == 0 ? QString() : QStringLiteral("0x%1").arg(setting.value, 2, 16, QLatin1Char('0'));
    case ESimFault::FastLines: return QString::number(setting.value);
    case ESimFault::WinchAlarm: return QStringLiteral("0x%1").arg(setting.value, 4, 16, QLatin1Char('0'));
    default: return QString();
  }
}

}  // namespace

CSimFaultPanel::CSimFaultPanel(CSimFaultSwitch& faults, ILinkExecutor* exec, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_faults(faults), m_exec(exec) {
  setWindowTitle(QStringLiteral("Simulated unit: faults"));
  setObjectName(QStringLiteral("simFaultPanel"));
  auto* grid = new QGridLayout(this);
  // Fault i sits on grid row i, so this relies on the faults being numbered 0 to kSimFaultCount-1.
  for (int i = 0; i < kSimFaultCount; ++i) {
    const auto fault = static_cast<ESimFault>(i);
    SRow& row = m_rows[static_cast<std::size_t>(i)];
    row.check = new QCheckBox(QString::fromLatin1(SimFaultName(fault)), this);
    row.check->setObjectName(QStringLiteral("fault-") + QString::fromLatin1(SimFaultName(fault)));
    grid->addWidget(row.check, i, 0);
    // Only Timeout offers "all" (meaning no value) and "ctrl". ShortReads therefore always sends
    // one of the three listed choices.
    if (fault == ESimFault::Timeout || fault == ESimFault::ShortReads) {
      row.choice = new QComboBox(this);
      if (fault == ESimFault::Timeout) row.choice->addItem(QStringLiteral("all"));
      if (fault == ESimFault::Timeout) row.choice->addItem(QStringLiteral("ctrl"));
      row.choice->addItems({QStringLiteral("86"), QStringLiteral("81"), QStringLiteral("01")});
      grid->addWidget(row.choice, i, 1);
    } else if (fault == ESimFault::Refuse || fault == ESimFault::Reject || fault == ESimFault::FastLines ||
               fault == ESimFault::WinchAlarm) {
      // The editor starts from the fault's current setting in the switch, read through the
      // executor.
      const SSimFaultSetting setting =
          LinkCall(m_exec, DefaultSimFaultSetting(fault), [&] { return m_faults.Setting(fault); });
      row.edit = new QLineEdit(ValueText(setting), this);
      row.edit->setMaximumWidth(90);
      grid->addWidget(row.edit, i, 1);
    }
    grid->addWidget(new QLabel(QString::fromLatin1(Description(fault)), this), i, 2);
    // Toggle runs only for user clicks, because Refresh blocks this box's signals while it sets
    // the state.
    connect(row.check, &QCheckBox::toggled, this, [this, fault](bool on) { Toggle(fault, on); });
  }
  // The error line and the count span all three columns below the last fault row.
  m_message = new QLabel(this);
  m_message->setWordWrap(true);
  m_message->setStyleSheet(QStringLiteral("color: #b00000"));
  grid->addWidget(m_message, kSimFaultCount, 0, 1, 3);
  m_count = new QLabel(this);
  grid->addWidget(m_count, kSimFaultCount + 1, 0, 1, 3);
  // Periodic refreshing keeps the check boxes in line with changes made outside the panel.
  m_refresh.setInterval(kRefreshMs);
  connect(&m_refresh, &QTimer::timeout, this, &CSimFaultPanel::Refresh);
  m_refresh.start();
  Refresh();
}

QString CSimFaultPanel::Message() const { return m_message->text(); }

void CSimFaultPanel::Toggle(ESimFault fault, bool on) {
  const SRow& row = Row(fault);
  // Switching off keeps the fault's current setting and clears only its on flag.
  if (!on) {
    (void)LinkRun(m_exec, [&] { m_faults.Set(m_faults.Setting(fault), false); });
    m_message->clear();
    Refresh();
    return;
  }
  // The row as a plan item: the same values as on the command line.
  QString item = QString::fromLatin1(SimFaultName(fault));
  // The edit text is taken first, and a choice other than "all" overrides it. An empty value
  // leaves the bare name, e.g. a Refuse field "0x20" gives "<name>=0x20".
  QString value = row.edit != nullptr ? row.edit->text().trimmed() : QString();
  if (row.choice != nullptr && row.choice->currentText() != QStringLiteral("all")) value = row.choice->currentText();
  if (!value.isEmpty()) item += QLatin1Char('=') + value;
  SSimFaultPlan plan;
  SSimFaultPlanError error;
  const std::string text = item.toStdString();
  // On a parse error, or a plan without exactly one event, the switch is left unchanged. The
  // error's message is shown, and Refresh puts the check box back to the switch's real state.
  if (!ParseSimFaultPlan(text, plan, error) || plan.events.size() != 1) {
    m_message->setText(QString::fromStdString(error.Message()));
    Refresh();
    return;
  }
  m_message->clear();
  (void)LinkRun(m_exec, [&] { m_faults.Set(plan.events.front().setting, true); });
  Refresh();
}

void CSimFaultPanel::Refresh() {
  // All states and the count are gathered in one LinkRun call, then applied to the widgets outside
  // it.
  std::array<bool, kSimFaultCount> on{};
  int switchedOn = 0;
  (void)LinkRun(m_exec, [&] {
    for (int i = 0; i < kSimFaultCount; ++i) on[static_cast<std::size_t>(i)] = m_faults.IsOn(static_cast<ESimFault>(i));
    switchedOn = m_faults.SwitchedOn();
  });
  for (int i = 0; i < kSimFaultCount; ++i) {
    QCheckBox* check = Row(static_cast<ESimFault>(i)).check;
    // Without the blocker, setChecked would emit toggled and call Toggle, setting or re-parsing
    // the fault again.
    const QSignalBlocker quiet(check);
    check->setChecked(on[static_cast<std::size_t>(i)]);
  }
  m_count->setText(QStringLiteral("faults switched on since the start: %1").arg(switchedOn));
}
