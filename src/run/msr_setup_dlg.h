#pragma once
// "計測設定": job name, hole number, operator, hole diameter and the save
// folder of the next recording run. The decisions live in CMsrSetup; this
// shows them. Keys: F2 scan setup, F3 folder, F6 job name, F8 OK, Esc cancel.
#include <QDialog>
#include <functional>

#include "run/msr_setup.h"

class QLabel;
class QLineEdit;
class QPushButton;
class IFolderDialogs;
class IDriveProbe;

class CMsrSetupDlg final : public QDialog {
  Q_OBJECT

 public:
  // `scanSetup` runs the scan setup dialog; empty or `scanEnabled` false greys its button.
  CMsrSetupDlg(QWidget* parent, CMsrSetup& setup, IFolderDialogs& dialogs, const IDriveProbe& drives,
               bool scanEnabled, std::function<void()> scanSetup);

  // Runs the dialog modally; afterwards the window of `parent` (the main frame)
  // is active again, so that its keys (F8 arms) work at once. True on OK.
  static bool Run(QWidget* parent, CMsrSetup& setup, IFolderDialogs& dialogs,
                  const IDriveProbe& drives, bool scanEnabled, std::function<void()> scanSetup);

  void accept() override;

 private:
  void ChooseFolder();
  void ShowFolder();

  CMsrSetup& m_setup;
  IFolderDialogs& m_dialogs;
  const IDriveProbe& m_drives;
  std::function<void()> m_scanSetup;
  QLabel* m_folder;
  QLineEdit* m_job;
  QLineEdit* m_hole;
  QLineEdit* m_operator;
  QLineEdit* m_diameter;
  QPushButton* m_scan;
};
