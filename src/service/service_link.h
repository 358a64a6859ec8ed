#pragma once
// The parts of the device link a service dialog works with. The openers take
// them from the main frame; tests hand in their own link on the simulated unit.
class CUnitUsbPrm;
class CUnitUsbCap;
class CLinkState;
class CMainFrame;

struct SServiceLink {
  CUnitUsbPrm& prm;
  CUnitUsbCap& cap;
  const CLinkState& link;

  static SServiceLink Of(CMainFrame& frame);
};
