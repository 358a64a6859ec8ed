#pragma once
// What a dialog of the main view may ask of it, so dialogs plug in without
// reaching into the view. The view implements it; dialogs get it when the
// view opens them (see SViewDialogOpeners).
//
// Live image: while a setup dialog is open the view's live square is grey and
// the dialog may take the frames itself (register with the capture unit,
// start live capture when it is not running). LendLiveImage/TakeBackLiveImage
// are the view's side of that hand-over; the view calls them around the
// dialogs it opens itself, and a dialog opened by another route calls them
// around its own life.
#include <QPointer>
#include <cstdint>
#include <functional>

#include "device/status_record.h"
#include "platform/command_poster.h"

class CMainFrame;
class QWidget;

class IViewDialogHost {
 public:
  virtual ~IViewDialogHost() = default;

  // 32776 (ID_APM_UPD_STATUS) goes to `window` after every view update that
  // found a valid status record; nullptr stops it. One receiver at a time.
  virtual void SetStatusReceiver(PostTarget window) = 0;
  virtual PostTarget StatusReceiver() const = 0;

  // Stops the view's live capture (in polling mode 2), shows the live square
  // grey and marks a dialog open. The dialog may then take the frames.
  virtual void LendLiveImage() = 0;
  // Frames go to the view again, live capture restarts, the square is repainted.
  virtual void TakeBackLiveImage() = 0;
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

  // The frame that owns the device link (parameter, capture units, scheduler).
  virtual CMainFrame* Frame() const = 0;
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
