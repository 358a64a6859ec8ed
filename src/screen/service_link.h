#pragma once
// The parts of the device link a dialog of the view works with, and no more:
// the view hands them out (IViewDialogHost::ServiceLink); tests hand in their
// own link on the simulated unit.
class CUnitUsbPrm;
class CUnitUsbCap;
class CLinkState;

struct SServiceLink {
  CUnitUsbPrm& prm;
  CUnitUsbCap& cap;
  const CLinkState& link;
};
