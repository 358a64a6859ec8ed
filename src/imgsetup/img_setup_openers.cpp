/*
 * Builds the two closures of the scan setup hook; both hold a pointer to the host, which must
 * outlive the hook, and allowed reads the unit's ready flag through the link's executor on every
 * call.
 */
#include "imgsetup/img_setup_openers.h"

#include <QApplication>

#include "device/link_state.h"
#include "imgsetup/scan_setup_dlg.h"
#include "platform/keyboard_back.h"
#include "screen/view_dialog_host.h"

SScanSetupHook ScanSetupHook(IViewDialogHost& host, CKarvoDoc* doc, bool developer, bool maintenance) {
  SScanSetupHook hook;
  IViewDialogHost* h = &host;
  hook.open = [h, doc, developer] {
    // The scan setup stacks over whichever modal dialog is on top.
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr) parent = h->HostWidget();
    CScanSetupDlg::Run(parent, *h, doc, developer);
    GiveKeyboardBack(parent);  // the dialog below, or the frame
  };
  hook.allowed = [h, maintenance] {
    const SServiceLink* link = h->ServiceLink();
    if (link == nullptr) return false;
    return maintenance || LinkCall(link->exec, false, [link] { return link->link.unitReady; });
  };
  return hook;
}
