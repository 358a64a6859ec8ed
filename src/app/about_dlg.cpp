/*
 * Builds the about dialog: the application icon at 32 by 32 on the left, or a standard computer
 * icon when none is set. Beside it sit the version line and a default OK button that accepts.
 */
#include "app/about_dlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#ifndef KARVO_VERSION
// The build may pass the version; without it, the line reads 0.0.0.
#define KARVO_VERSION "0.0.0"
#endif

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QCoreApplication::translate("CAboutDlg", "Karvo のバージョン情報"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QHBoxLayout(this);
  auto* icon = new QLabel(this);
  const QIcon appIcon = QApplication::windowIcon().isNull()
                            ? style()->standardIcon(QStyle::SP_ComputerIcon)
                            : QApplication::windowIcon();
  icon->setPixmap(appIcon.pixmap(32, 32));
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->addWidget(new QLabel(VersionLine(), this));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  column->addWidget(ok, 0, Qt::AlignRight);
  layout->addLayout(column);
}

QString CAboutDlg::VersionLine() {
  return QStringLiteral("Karvo Version %1").arg(QStringLiteral(KARVO_VERSION));
}
