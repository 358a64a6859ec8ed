#pragma once
// The device link wired to the simulated unit: fake clock, recording poster,
// a waiter that moves the fake clock, and a log of every transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "device/link_context.h"
#include "device/sys_usb.h"
#include "device/unit_usb_cap.h"
#include "device/unit_usb_msr.h"
#include "device/unit_usb_prm.h"
#include "device/usb_polling_proc.h"
#include "device/waiter.h"
#include "platform/clock.h"
#include "platform/command_poster.h"
#include "sim/sim_transfer.h"
#include "sim/sim_unit.h"
#include "sim/sim_usb_port.h"

// Waiting moves the fake clock; the simulated unit follows it.
class CClockWaiter final : public IWaiter {
 public:
  explicit CClockWaiter(CFakeClock& clock) : m_clock(clock) {}
  void WaitMs(std::uint32_t ms) override {
    m_clock.Advance(ms);
    ++calls;
  }
  int calls = 0;

 private:
  CFakeClock& m_clock;
};

class CRecordingPoster final : public ICommandPoster {
 public:
  void Post(PostTarget target, std::uint32_t command) override { posts.emplace_back(target, command); }
  int Count(PostTarget target, std::uint32_t command) const {
    int n = 0;
    for (const auto& [t, c] : posts) n += (t == target && c == command) ? 1 : 0;
    return n;
  }
  std::vector<std::pair<PostTarget, std::uint32_t>> posts;
};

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
  LinkFixture() {
    port.SetObserver(&log);
    ctx.mainFrame = &frameWindow;
    ctx.SetTraceSink(&LinkFixture::CollectTrace, this);
    holder = std::make_unique<CSysUSB>(ctx);
    scheduler.BindUnits(prm, msr, cap);
    cap.SetNotifyWindow(&viewWindow);
  }

  // One 16 ms timer tick: time moves, then one scheduler step.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(16);
      scheduler.Step();
    }
  }
  // Ticks until the scheduler reaches `mode`; false if it does not within `maxTicks`.
  bool TickUntilMode(int mode, int maxTicks = 400) {
    for (int i = 0; i < maxTicks && scheduler.Mode() != mode; ++i) Tick();
    return scheduler.Mode() == mode;
  }
  // Opens the unit and runs its initialisation to mode 2.
  void BringIntoService() {
    ASSERT_TRUE(holder->DeviceUpdate());
    ASSERT_TRUE(TickUntilMode(2));
  }
  // Enters mode 3 as a measurement run does (live capture stopped first).
  void EnterRun(std::uint16_t runWord = 1) {
    SMsrCtlBlock block;
    block.runWord = runWord;
    msr.SetUpRun(block);
    ASSERT_EQ(scheduler.RequestMode(3), 1);
    ASSERT_EQ(scheduler.Mode(), 3);
  }

  static void CollectTrace(void* self, const char* text) {
    static_cast<LinkFixture*>(self)->traces.emplace_back(text);
  }

  CFakeClock clock{100000};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CRecordingPoster poster;
  CClockWaiter waiter{clock};
  CTransferLog log;
  CLinkContext ctx{port, clock, poster, waiter};
  CUsbPollingProc scheduler{ctx};
  CUnitUsbPrm prm{ctx};
  CUnitUsbMsr msr{ctx};
  CUnitUsbCap cap{ctx};
  std::unique_ptr<CSysUSB> holder;
  std::vector<std::string> traces;
  int frameWindow = 0;  // addresses stand in for windows
  int viewWindow = 0;
};
