/*
 * Modal yes/no dialog asking before the program ends. Confirm builds it on the stack, runs exec
 * and reports whether it was accepted.
 */
#include "app/exit_app_dlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The context matches the one in each QT_TRANSLATE_NOOP below, so the marked texts find their
// translations.
QString Text(const char* text) { return QCoreApplication::translate("CExitAppDlg", text); }
}  // namespace

CExitAppDlg::CExitAppDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(QT_TRANSLATE_NOOP("CExitAppDlg", "終了確認")));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("CExitAppDlg", "計測プログラムを終了します。")), this));
  layout->addWidget(new QLabel(Text(QT_TRANSLATE_NOOP("CExitAppDlg", "よろしいですか？")), this));
  auto* buttons = new QHBoxLayout;
  auto* yes = new QPushButton(Text(QT_TRANSLATE_NOOP("CExitAppDlg", "はい(&Y)")), this);
  auto* no = new QPushButton(Text(QT_TRANSLATE_NOOP("CExitAppDlg", "いいえ(&N)")), this);
  // Fixed object names let the buttons be found by name.
  yes->setObjectName(QStringLiteral("IDOK"));
  no->setObjectName(QStringLiteral("IDCANCEL"));
  // Enter chooses Yes.
  yes->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(yes);
  buttons->addWidget(no);
  layout->addLayout(buttons);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

bool CExitAppDlg::Confirm(QWidget* parent) {
  CExitAppDlg dialog(parent);
  return dialog.exec() == QDialog::Accepted;
}

void CExitAppDlg::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is masked so it does not count as a modifier.
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Y) return accept();
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_N) return reject();
  // Other keys, Esc among them (which rejects), get QDialog's own handling.
  QDialog::keyPressEvent(event);
}
