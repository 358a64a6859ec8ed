#pragma once
// Asks before the program ends (Esc in the main view).
#include <QDialog>

class CExitAppDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CExitAppDlg(QWidget* parent = nullptr);

  // Shows the dialog; true when the user chose "はい".
  static bool Confirm(QWidget* parent);

 protected:
  // Y and N answer without Alt, as the letters on the buttons promise.
  void keyPressEvent(QKeyEvent* event) override;
};
