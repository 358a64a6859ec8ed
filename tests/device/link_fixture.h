#pragma once
// The device link wired to the simulated unit (the shared rig, sim/link_rig.h),
// with a log of every transfer; the rig's parts under their short names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/link_rig.h"
#include "sim/sim_transfer.h"

struct SLoggedTransfer {
  ESimOp op;
  std::uint8_t code;  // request code (control) or endpoint
  std::size_t length;
  std::size_t moved;
  bool ok;
  std::vector<std::uint8_t> head;  // first bytes moved (at most 64); the ack word for control
  std::uint64_t timeMs;
};

class CTransferLog final : public ISimTransferObserver {
 public:
  void OnTransfer(const CSimTransfer& t) override {
    SLoggedTransfer entry{t.op, t.code, t.length, t.moved, t.ok, {}, t.timeMs};
    const std::size_t n = t.op == ESimOp::Control ? (t.ok ? 2 : 0) : std::min<std::size_t>(t.moved, 64);
    if (t.data != nullptr) entry.head.assign(t.data, t.data + n);
    entries.push_back(std::move(entry));
  }
  void Clear() { entries.clear(); }
  // Control request codes in order.
  std::vector<std::uint8_t> Requests() const {
    std::vector<std::uint8_t> codes;
    for (const auto& e : entries)
      if (e.op == ESimOp::Control) codes.push_back(e.code);
    return codes;
  }
  int CountRequests(std::uint8_t code) const {
    int n = 0;
    for (const auto& e : entries) n += (e.op == ESimOp::Control && e.code == code) ? 1 : 0;
    return n;
  }
  int CountOps(ESimOp op, std::uint8_t code) const {
    int n = 0;
    for (const auto& e : entries) n += (e.op == op && e.code == code) ? 1 : 0;
    return n;
  }
  std::vector<SLoggedTransfer> entries;
};

class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture() { port.SetObserver(&log); }

  void Tick(int count = 1) { link.Tick(count); }
  bool TickUntilMode(ELinkMode mode, int maxTicks = 400) { return link.TickUntilMode(mode, maxTicks); }
  // Opens the unit and runs its initialisation to Polling mode.
  void BringIntoService() {
    ASSERT_TRUE(holder.DeviceUpdate());
    ASSERT_TRUE(TickUntilMode(ELinkMode::Polling));
  }
  // Enters Run mode as a measurement run does (live capture stopped first).
  void EnterRun(std::uint16_t runWord = 1) { ASSERT_TRUE(link.EnterRun(runWord)); }

  CTransferLog log;
  CSimLinkRig rig;
  CLinkRig& link = rig.link;
  CFakeClock& clock = rig.clock;
  CSimUnit& unit = rig.unit;
  CSimUsbPort& port = rig.port;
  CRecordingPoster& poster = link.poster;
  CClockWaiter& waiter = link.waiter;
  CLinkContext& ctx = link.ctx;
  CUsbPollingProc& scheduler = link.scheduler;
  CSysUSB& holder = link.holder;
  CUnitUsbPrm& prm = link.prm;
  CUnitUsbMsr& msr = link.msr;
  CUnitUsbCap& cap = link.cap;
  std::vector<std::string>& traces = link.traces;
  int& frameWindow = link.frameWindow;
  int& viewWindow = link.viewWindow;
};
