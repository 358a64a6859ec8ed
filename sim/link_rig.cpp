/*
 * Wires the link for tests and drives it by timer ticks on the fake clock. Tick moves the clock 16
 * ms before each scheduler step; TickUntilMode and BringIntoService loop on Tick, and EnterRun
 * gives the measurement unit its run word before asking the scheduler for Run.
 */
#include "sim/link_rig.h"

CLinkRig::CLinkRig(IUsbPort& port, CFakeClock& clock)
    : clock(clock),
      poster(clock),
      waiter(clock),
      ctx(port, clock, poster, waiter),
      scheduler(ctx),
      holder(ctx, scheduler),
      prm(ctx, holder),
      msr(ctx, holder),
      cap(ctx, holder) {
  ctx.SetMainFrame(&frameWindow);
  // The sink gets `this` as its context, and CollectTrace casts it back to append each text.
  ctx.SetTraceSink(&CLinkRig::CollectTrace, this);
  scheduler.BindUnits(prm, msr, cap);
  cap.SetNotifyWindow(&viewWindow);
}

void CLinkRig::CollectTrace(void* self, const char* text) {
  static_cast<CLinkRig*>(self)->traces.emplace_back(text);
}

void CLinkRig::Tick(int count) {
  for (int i = 0; i < count; ++i) {
    clock.Advance(16);
    scheduler.Step();
  }
}

bool CLinkRig::TickUntilMode(ELinkMode mode, int maxTicks) {
  for (int i = 0; i < maxTicks && scheduler.Mode() != mode; ++i) Tick();
  return scheduler.Mode() == mode;
}

bool CLinkRig::BringIntoService(int maxTicks) {
  return holder.DeviceUpdate() && TickUntilMode(ELinkMode::Polling, maxTicks);
}

bool CLinkRig::EnterRun(std::uint16_t runWord) {
  SMsrCtlBlock block;
  block.runWord = runWord;
  msr.SetUpRun(block);
  // Success needs both the scheduler's answer 1 and the mode it then reports.
  return scheduler.RequestMode(ELinkMode::Run) == 1 && scheduler.Mode() == ELinkMode::Run;
}
