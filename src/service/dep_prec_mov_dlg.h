#pragma once
// "ロッド位置微調整": moves the probe by 5-100 mm up or down; the unit does
// the move. Modal; Esc and "閉じる" close it, Enter does nothing. Its logic
// is CDepPrecMovCtl; what it does on the link runs through the link's executor.
#include <QDialog>

#include "service/dep_prec_mov_ctl.h"
#include "screen/service_link.h"
#include "widgets/font_store.h"

class IViewDialogHost;
class QLineEdit;
class CColorFaceButton;

class CDepPrecMovDlg : public QDialog {
  Q_OBJECT

 public:
  enum Control { kDistanceEdit = 1101, kRaise = 1047, kLower = 1046, kMove = 1098, kStop = 1104, kClose = 2 };

  CDepPrecMovDlg(SServiceLink link, IViewDialogHost& host, QWidget* parent = nullptr);

  static bool Run(QWidget* parent, IViewDialogHost& host);

  void OnCommand(int command);
  const CDepPrecMovCtl& Logic() const { return m_ctl; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowStored();
  void ShowDirection();

  CDepPrecMovCtl m_ctl;
  ILinkExecutor* m_exec;
  IViewDialogHost& m_host;
  CFontStore m_fonts;
  QLineEdit* m_edit = nullptr;
  CColorFaceButton* m_raise = nullptr;
  CColorFaceButton* m_lower = nullptr;
};
