/*
 * Builds the 計測設定 dialog from CMsrSetup's current values, with object names carrying the controls'
 * numbers. Buttons and the F-key shortcuts lead to ChooseFolder, accept or the scan callback.
 * accept asks CMsrSetup::Accept and closes the dialog only when that returns no message. Run wraps
 * exec in its own scope, so the dialog is destroyed before the keyboard is handed back to the
 * parent's window.
 */
#include "run/msr_setup_dlg.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <ctime>

#include "platform/keyboard_back.h"
#include "platform/ui_text.h"
#include "record/folder_dialogs.h"

namespace {

// The widget is parented to the dialog, so Qt deletes it along with the dialog; the id becomes the
// object name used to find the control.
QLineEdit* Edit(QWidget* parent, const char* id, const std::string& text) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(QString::fromLatin1(id));
  return edit;
}

std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The local date, not UTC, goes into the header as the run's day.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

CMsrSetupDlg::CMsrSetupDlg(QWidget* parent, CMsrSetup& setup, IFolderDialogs& dialogs,
                           const IDriveProbe& drives, bool scanEnabled, std::function<void()> scanSetup)
    : QDialog(parent), m_setup(setup), m_dialogs(dialogs), m_drives(drives), m_scanSetup(std::move(scanSetup)) {
  setWindowTitle(tr("計測設定"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);

  auto* group = new QGroupBox(tr("記録ファイル保存先"), this);
  auto* folderRow = new QHBoxLayout(group);
  m_folder = new QLabel(group);
  m_folder->setObjectName(QStringLiteral("1044"));
  m_folder->setMinimumWidth(360);
  m_folder->setFrameShape(QFrame::Panel);
  m_folder->setFrameShadow(QFrame::Sunken);
  auto* choose = new QPushButton(tr("保存先選択(F3)"), group);
  choose->setObjectName(QStringLiteral("1012"));
  // With auto-default off, focusing a button does not make it the default, so Return in an edit
  // does not press it; OK is reached only by click or F8.
  choose->setAutoDefault(false);
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(choose);
  layout->addWidget(group);

  auto* grid = new QGridLayout;
  m_job = Edit(this, "1006", m_setup.JobName());
  m_hole = Edit(this, "1007", m_setup.HoleNumber());
  m_operator = Edit(this, "1009", m_setup.OperatorName());
  m_diameter = Edit(this, "1008", std::to_string(m_setup.HoleDiameter()));
  // The validator accepts 0 up to the maximum, so values under kDiameterMin can still be typed;
  // they are refused at OK by ParseDiameter with kMsgDiameter.
  m_diameter->setValidator(new QIntValidator(0, CMsrSetup::kDiameterMax, m_diameter));
  grid->addWidget(new QLabel(tr("業務名(F6)"), this), 0, 0);
  grid->addWidget(m_job, 0, 1);
  grid->addWidget(new QLabel(tr("孔番"), this), 1, 0);
  grid->addWidget(m_hole, 1, 1);
  grid->addWidget(new QLabel(tr("計測者"), this), 2, 0);
  grid->addWidget(m_operator, 2, 1);
  grid->addWidget(new QLabel(tr("孔径(mm)"), this), 3, 0);
  grid->addWidget(m_diameter, 3, 1);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  m_scan = new QPushButton(tr("スキャン設定(F2)"), this);
  m_scan->setObjectName(QStringLiteral("1011"));
  m_scan->setAutoDefault(false);
  // The button is greyed when the run forbids the scan setup or when no callback was given.
  m_scan->setEnabled(scanEnabled && m_scanSetup);
  auto* ok = new QPushButton(tr("計測画面へ(F8)"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setAutoDefault(false);
  auto* cancel = new QPushButton(tr("キャンセル(Esc)"), this);
  cancel->setObjectName(QStringLiteral("2"));
  cancel->setAutoDefault(false);
  buttons->addWidget(m_scan);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(choose, &QPushButton::clicked, this, &CMsrSetupDlg::ChooseFolder);
  connect(m_scan, &QPushButton::clicked, this, [this] {
    // Checks the callback again so that an empty function is never called.
    if (m_scan->isEnabled() && m_scanSetup) m_scanSetup();
  });
  connect(ok, &QPushButton::clicked, this, &CMsrSetupDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // F2 goes through the button's click, so the button's enabled state decides whether the scan
  // setup opens.
  connect(new QShortcut(Qt::Key_F2, this), &QShortcut::activated, m_scan, &QPushButton::click);
  connect(new QShortcut(Qt::Key_F3, this), &QShortcut::activated, this, &CMsrSetupDlg::ChooseFolder);
  connect(new QShortcut(Qt::Key_F6, this), &QShortcut::activated, this, [this] { m_job->setFocus(); });
  connect(new QShortcut(Qt::Key_F8, this), &QShortcut::activated, this, &CMsrSetupDlg::accept);
  new QShortcut(Qt::Key_F1, this);  // bound, does nothing here

  // At this point the label may not yet have its laid-out width; ShowFolder's floor of 40 pixels
  // keeps the elision width positive.
  ShowFolder();
  m_job->setFocus();
}

void CMsrSetupDlg::ShowFolder() {
  const QString text = QString::fromStdString(m_setup.FolderLabel());
  // The tooltip carries the full path without the label's leading blank, because the visible text
  // may be elided.
  m_folder->setToolTip(text.trimmed());
  const int width = std::max(40, m_folder->width() - 8);
  // Long paths are cut at the right end with an ellipsis to fit the label.
  m_folder->setText(QFontMetrics(m_folder->font()).elidedText(text, Qt::ElideRight, width));
}

void CMsrSetupDlg::ChooseFolder() {
  // A cancelled picker leaves both the folder and the label unchanged.
  if (m_setup.ChooseFolder(m_dialogs, m_drives)) ShowFolder();
}

void CMsrSetupDlg::accept() {
  const std::string message =
      m_setup.Accept(m_job->text().toStdString(), m_hole->text().toStdString(),
                     m_operator->text().toStdString(), m_diameter->text().toStdString(), Today());
  // The message is an untranslated id, translated here in the same "CMsrSetup" context it was
  // marked in. The dialog stays open with the user's entries intact.
  if (!message.empty()) {
    m_dialogs.ShowInfo(UiText("CMsrSetup", message));
    return;
  }
  QDialog::accept();
}

bool CMsrSetupDlg::Run(QWidget* parent, CMsrSetup& setup, IFolderDialogs& dialogs,
                       const IDriveProbe& drives, bool scanEnabled, std::function<void()> scanSetup) {
  bool accepted = false;
  {
    CMsrSetupDlg dialog(parent, setup, dialogs, drives, scanEnabled, std::move(scanSetup));
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (parent != nullptr) GiveKeyboardBack(parent->window());  // F8 arms at once
  return accepted;
}
