#pragma once
// The main frame as the main view sees it: the device link the frame owns and
// the few facts of the window the view lays itself out by. The frame hands
// itself to the view when it takes the view in (CMainFrame::SetView), so the
// view never knows the frame's class.
#include <QRect>
#include <string>

#include "device/link_scheduler.h"
#include "platform/command_ids.h"

class CLinkContext;
class CLinkState;
class ILinkExecutor;
class CUnitUsbCap;
class CUnitUsbMsr;
class CUnitUsbPrm;
class CUsbPollingProc;

class IViewFrame {
 public:
  virtual ~IViewFrame() = default;

  // The link's side: touched only inside work handed to Executor() (the
  // context's clock and poster excepted, which any thread may use).
  virtual CLinkContext& Link() = 0;
  virtual CUsbPollingProc& Scheduler() = 0;
  virtual CUnitUsbPrm& ParameterUnit() = 0;
  virtual CUnitUsbMsr& MeasurementUnit() = 0;
  virtual CUnitUsbCap& CaptureUnit() = 0;
  // Runs work on the link's side between two scheduler steps.
  virtual ILinkExecutor& Executor() = 0;
  // The link's flags and status record as the screen may read them: the link's
  // own while it has no thread, else a copy taken after the newest step.
  virtual const CLinkState& LinkView() const = 0;
  virtual ELinkMode ModeView() const = 0;

  // Routes one command: view, frame, application. True when someone handled it.
  virtual bool RouteCommand(CommandId command) = 0;
  // The work area the frame fills; empty before the frame placed itself.
  virtual const QRect& WindowRect() const = 0;
  // The display check passed; false ends the program once the view is placed.
  virtual bool DisplayLargeEnough() const = 0;
  // Where the power state is read.
  virtual const std::string& PowerRoot() const = 0;
};
