#include "imgsetup/img_setup_openers.h"

#include <QApplication>

#include "app/keyboard_back.h"
#include "app/main_frame.h"
#include "imgsetup/scan_setup_dlg.h"
#include "screen/view_dialog_host.h"

SScanSetupHook ScanSetupHook(IViewDialogHost& host, CKarvoDoc* doc, bool developer, bool maintenance) {
  SScanSetupHook hook;
  IViewDialogHost* h = &host;
  hook.open = [h, doc, developer] {
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) parent = h->HostWidget();
    CScanSetupDlg::Run(parent, *h, doc, developer);
    GiveKeyboardBack(parent);  // the dialog below, or the frame
  };
  hook.allowed = [h, maintenance] {
    CMainFrame* frame = h->Frame();
    return frame != nullptr && (frame->Link().link.unitReady || maintenance);
  };
  return hook;
}
