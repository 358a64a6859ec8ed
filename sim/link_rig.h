#pragma once
// The device link as the main frame wires it, for tests, benchmarks and fuzz
// targets: over any USB port, on a fake clock, with a recording poster, a
// waiter that moves the clock, and the scheduler, holder and three units bound
// in their start-up order. CSimLinkRig puts the simulated unit behind it.
#include <cstdint>
#include <string>
#include <vector>

#include "device/link_context.h"
#include "device/sys_usb.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_msr.h"
#include "device/unit_usb_prm.h"
#include "device/usb_polling_proc.h"
#include "platform/clock.h"
#include "sim/clock_waiter.h"
#include "sim/recording_poster.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"

class CLinkRig {
 public:
  CLinkRig(IUsbPort& port, CFakeClock& clock);
  CLinkRig(const CLinkRig&) = delete;
  CLinkRig& operator=(const CLinkRig&) = delete;

  // One 16 ms timer tick: time moves, then one scheduler step.
  void Tick(int count = 1);
  // Ticks until the scheduler reaches `mode`; false if it does not within `maxTicks`.
  bool TickUntilMode(ELinkMode mode, int maxTicks = 400);
  // Opens the unit and runs its initialisation to Polling mode; false when either fails.
  bool BringIntoService(int maxTicks = 400);
  // Enters Run mode as a measurement run does; false when the scheduler refused.
  bool EnterRun(std::uint16_t runWord = 1);

  CFakeClock& clock;
  CRecordingPoster poster;
  CClockWaiter waiter;
  CLinkContext ctx;
  CUsbPollingProc scheduler;
  CSysUSB holder;
  CUnitUsbPrm prm;
  CUnitUsbMsr msr;
  CUnitUsbCap cap;
  std::vector<std::string> traces;  // what the link wrote to its trace sink
  int frameWindow = 0;  // addresses stand in for the main frame and the view
  int viewWindow = 0;

 private:
  static void CollectTrace(void* self, const char* text);
};

// The rig with the simulated unit behind the port.
struct CSimLinkRig {
  explicit CSimLinkRig(std::uint64_t startMs = 100000) : clock(startMs) {}
  CFakeClock clock;
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CLinkRig link{port, clock};
};
