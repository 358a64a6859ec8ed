#include "app/exit_app_dlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CExitAppDlg::CExitAppDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("終了確認"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("計測プログラムを終了します。"), this));
  layout->addWidget(new QLabel(QStringLiteral("よろしいですか？"), this));
  auto* buttons = new QHBoxLayout;
  auto* yes = new QPushButton(QStringLiteral("はい(&Y)"), this);
  auto* no = new QPushButton(QStringLiteral("いいえ(&N)"), this);
  yes->setObjectName(QStringLiteral("IDOK"));
  no->setObjectName(QStringLiteral("IDCANCEL"));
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
  const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Y) return accept();
  if (modifiers == Qt::NoModifier && event->key() == Qt::Key_N) return reject();
  QDialog::keyPressEvent(event);
}
