#pragma once
// The about box: the program's icon, name and version, and OK.
#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  static QString VersionLine();
};
