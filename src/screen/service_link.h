#pragma once
// The parts of the device link a dialog of the view works with, and no more:
// the view hands them out (IViewDialogHost::ServiceLink); tests hand in their
// own link on the simulated unit.
//
// The units and the link state belong to the link's side: a dialog touches
// them, and calls the controllers that do, only through `exec` (LinkRun,
// LinkCall), which runs the work between two scheduler steps. A null `exec`
// (tests) runs it at once.
#include "device/link_executor.h"

class CUnitUsbPrm;
class CUnitUsbCap;
class CLinkState;

struct SServiceLink {
  CUnitUsbPrm& prm;
  CUnitUsbCap& cap;
  const CLinkState& link;
  ILinkExecutor* exec = nullptr;
};
