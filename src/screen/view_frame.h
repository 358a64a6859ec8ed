#pragma once
// The main frame as the main view sees it: the device link the frame owns and
// the few facts of the window the view lays itself out by. The frame hands
// itself to the view when it takes the view in (CMainFrame::SetView), so the
// view never knows the frame's class.
#include <QRect>
#include <string>

#include "platform/command_ids.h"

class CLinkContext;
class CUnitUsbCap;
class CUnitUsbMsr;
class CUnitUsbPrm;
class CUsbPollingProc;

class IViewFrame {
 public:
  virtual ~IViewFrame() = default;

  virtual CLinkContext& Link() = 0;
  virtual CUsbPollingProc& Scheduler() = 0;
  virtual CUnitUsbPrm& ParameterUnit() = 0;
  virtual CUnitUsbMsr& MeasurementUnit() = 0;
  virtual CUnitUsbCap& CaptureUnit() = 0;

  // Routes one command: view, frame, application. True when someone handled it.
  virtual bool RouteCommand(CommandId command) = 0;
  // The work area the frame fills; empty before the frame placed itself.
  virtual const QRect& WindowRect() const = 0;
  // The display check passed; false ends the program once the view is placed.
  virtual bool DisplayLargeEnough() const = 0;
  // Where the power state is read.
  virtual const std::string& PowerRoot() const = 0;
};
