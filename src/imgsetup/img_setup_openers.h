#pragma once
// The scan setup as the measurement setup dialog opens it (1011 / F2), for
// CMsrRunControl::SetScanSetup: `open` runs it over the dialog that is open
// (the measurement setup), `allowed` says whether its button is enabled: with
// a ready unit link, or in maintenance mode without one.
#include <functional>

class CKarvoDoc;
class IViewDialogHost;

struct SScanSetupHook {
  std::function<void()> open;
  std::function<bool()> allowed;
};

SScanSetupHook ScanSetupHook(IViewDialogHost& host, CKarvoDoc* doc, bool developer, bool maintenance);
