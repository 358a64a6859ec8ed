#pragma once
// What a dialog of the main view may ask of it, so dialogs plug in without
// reaching into the view or the frame. The view implements it; dialogs get it
// when the view opens them (see SViewDialogOpeners).
//
// Live picture: one owner at a time (CLivePictureOwners). The view takes it
// around the setup dialogs it opens itself (its square grey, nobody gets the
// frames); a dialog that shows the picture takes it over with itself as the
// frames' receiver and hands it back when it closes. Hand-backs come in the
// reverse order of the takes, each to the owner before; after the last one
// the view's live capture restarts and its square follows the probe again.
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

#include "device/status_record.h"
#include "platform/command_poster.h"
#include "screen/service_link.h"

class QWidget;

class IViewDialogHost {
 public:
  virtual ~IViewDialogHost() = default;

  // 32776 (ID_APM_UPD_STATUS) goes to `window` after every view update that
  // found a valid status record; nullptr stops it. One receiver at a time.
  virtual void SetStatusReceiver(PostTarget window) = 0;
  virtual PostTarget StatusReceiver() const = 0;

  // `owner` takes the live picture from whoever has it; its frames go to
  // `receiver` (null: to nobody), live capture started when nothing is captured.
  // The first take stops the view's live capture (in polling mode 2) and shows
  // its square grey.
  virtual void TakeLivePicture(const void* owner, PostTarget receiver) = 0;
  // False (nothing changes) when `owner` does not have the picture now. Else the
  // frames stop after the current one and go to the owner before, or, after the
  // last hand-back, to the view again (live capture restarted, square repainted).
  virtual bool GiveBackLivePicture(const void* owner) = 0;
  virtual bool LiveImageLent() const = 0;

  // A measurement run is armed or running (its stop included).
  virtual bool RunBusy() const = 0;
  // A recording run has its record file open.
  virtual bool RecordFileOpen() const = 0;
  // The unit finished its initialisation and is in the view's service.
  virtual bool UnitInitialised() const = 0;
  // The view's copy of the status fields as of the last view update: what the
  // screen shows when the record is invalid.
  virtual const status_record::SStatus& StatusCopy() const = 0;

  // The device link's parts a dialog works with; null while the view has no frame.
  virtual const SServiceLink* ServiceLink() const = 0;
  // A message box with the caption "info" and an OK button over `parent`.
  virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
  virtual QWidget* HostWidget() = 0;
};

// The view's dialogs, plugged in by the code that has them. An empty opener
// leaves its command without effect. Modal openers return true on OK.
struct SViewDialogOpeners {
  // F10 / 1035 (maintenance mode); the view lends the live image around it.
  std::function<bool(QWidget* parent, IViewDialogHost& host)> encoderSetup;
  // 1014, when the unit is initialised and no run is busy.
  std::function<bool(QWidget* parent, IViewDialogHost& host)> preciseMove;
  // Shift+F12 (developer mode): a modeless window owned by `parent`; the view
  // closes it by deleting it. It asks the view to close it by posting 32796.
  std::function<QWidget*(QWidget* parent, IViewDialogHost& host)> motorTest;
};
