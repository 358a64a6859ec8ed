// The device holder over the simulated port: finding and opening the unit,
// the transfer primitives, device loss, device update and replugging.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/motion_commands.h"
#include "platform/command_ids.h"
#include "link_fixture.h"

namespace {

using HolderTest = LinkFixture;

// A device of another vendor comes first and the simulated unit second. OpenUnit must skip the
// first, end with vendor 0x1F1F open, and map all six endpoints.
TEST_F(HolderTest, OpensTheUnitBehindAForeignDevice) {
  port.SetDevices({CSimDeviceId{0x046D, 0xC52B, false}, CSimDeviceId{}});
  ASSERT_TRUE(holder.OpenUnit());
  EXPECT_TRUE(holder.IsUnitOpen());
  EXPECT_EQ(port.VendorId(), 0x1F1F);
  for (std::uint8_t ep : {0x81, 0x86, 0x88, 0x01, 0x02, 0x04}) EXPECT_TRUE(holder.IsEndpointMapped(ep));
  // Opening again while open does not touch the device.
  const int opens = port.OpenCount();
  EXPECT_TRUE(holder.OpenUnit());
  // The open count is unchanged, so a second OpenUnit on an open unit returns true without opening
  // the port again.
  EXPECT_EQ(port.OpenCount(), opens);
}

// The second case has the unit's vendor but another product, so a vendor match alone is not enough
// to open. Either way the port is left closed.
TEST_F(HolderTest, NoUnitNoOpen) {
  struct Case {
    const char* name;
    std::vector<CSimDeviceId> devices;
  };
  const Case cases[] = {
      {"nothing present", {}},
      {"only a foreign device", {CSimDeviceId{0x1F1F, 0x1FF2, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.SetDevices(c.devices);
    EXPECT_FALSE(holder.OpenUnit());
    EXPECT_FALSE(holder.IsUnitOpen());
    EXPECT_FALSE(port.IsOpen());
  }
}

// With nothing open, every primitive fails before reaching the port. BulkRead still sets received
// to 0, overwriting the 99.
TEST_F(HolderTest, TransfersFailWhenClosed) {
  std::uint8_t reply[2];
  std::uint8_t data[4] = {};
  std::size_t received = 99;
  EXPECT_FALSE(holder.VendorRequest(0x12, reply));
  EXPECT_FALSE(holder.BulkWrite(0x01, data, 4));
  EXPECT_FALSE(holder.BulkRead(0x81, data, 4, received));
  EXPECT_EQ(received, 0u);
  holder.ResetDataPipe(0x86);
  EXPECT_TRUE(log.entries.empty());  // nothing reached the port
}

// The unit is open, but 0x03 and 0x83 are not in the endpoint map, so the transfers are refused
// before any port call.
TEST_F(HolderTest, UnmappedEndpointIsRefused) {
  ASSERT_TRUE(holder.OpenUnit());
  std::uint8_t data[4] = {};
  std::size_t received = 0;
  EXPECT_FALSE(holder.BulkWrite(0x03, data, 4));
  EXPECT_FALSE(holder.BulkRead(0x83, data, 4, received));
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(HolderTest, CloseUnitClearsTheMap) {
  ASSERT_TRUE(holder.OpenUnit());
  holder.CloseUnit();
  EXPECT_FALSE(holder.IsUnitOpen());
  EXPECT_FALSE(holder.IsEndpointMapped(0x86));
  EXPECT_FALSE(port.IsOpen());
}

// With no device present, DeviceUpdate returns false, puts the scheduler in Idle and marks the
// link stale. A hundred ticks in Idle then produce no transfer.
TEST_F(HolderTest, DeviceUpdateWithoutUnitGoesToModeZeroOnlyWhenNotThere) {
  port.SetDevices({});
  EXPECT_FALSE(holder.DeviceUpdate());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Idle);
  EXPECT_FALSE(ctx.link.unitMatched);
  EXPECT_TRUE(ctx.link.linkStale);
  Tick(100);
  EXPECT_TRUE(log.entries.empty());
}

// viewFlags is zeroed first so the 3 afterwards shows that the loss handling set it. Handle
// removal clears the link flags, resets the parameters and closes the port but posts nothing;
// interface removal and device arrival each post one ID_APM_UPD_USBDEVICE to the frame window.
TEST_F(HolderTest, DeviceEventsPostUpdatesAndRunDeviceLoss) {
  BringIntoService();
  ASSERT_TRUE(ctx.link.unitReady);
  prm.sampleCircle.stamp = 7;
  ctx.link.viewFlags = 0;

  holder.OnHandleRemoved();
  EXPECT_FALSE(ctx.link.unitMatched);
  EXPECT_FALSE(ctx.link.unitReady);
  EXPECT_FALSE(ctx.link.statusReadingEnabled);
  EXPECT_TRUE(ctx.link.linkStale);
  EXPECT_EQ(prm.sampleCircle.stamp, 0);  // ResetLink
  EXPECT_EQ(ctx.link.viewFlags, 3);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(poster.Count(&frameWindow, ID_APM_UPD_USBDEVICE), 0);

  holder.OnInterfaceRemoved();
  EXPECT_EQ(poster.Count(&frameWindow, ID_APM_UPD_USBDEVICE), 1);
  holder.OnDeviceArrival();
  EXPECT_EQ(poster.Count(&frameWindow, ID_APM_UPD_USBDEVICE), 2);
}

// The unit is pulled during live capture. Ticks before the removal notice must only fail, and
// after it DeviceUpdate leaves the link idle. On replug a full initialisation runs again, which is
// the second ID_APM_FIN_INIT_UNIT after the one from BringIntoService.
TEST_F(HolderTest, UnplugMidServiceThenReplugReinitialises) {
  BringIntoService();
  ASSERT_TRUE(cap.StartLiveCapture());
  Tick(3);
  port.Unplug();
  // Transfers fail until the removal notice arrives; nothing hangs or crashes.
  Tick(5);
  EXPECT_FALSE(ctx.link.statusValid);
  holder.OnInterfaceRemoved();
  // No mode change may still be pending before DeviceUpdate runs.
  ASSERT_TRUE(scheduler.IsChangePending() == false);
  EXPECT_FALSE(holder.DeviceUpdate());  // the frame's handler of ID_APM_UPD_USBDEVICE
  EXPECT_EQ(scheduler.Mode(), ELinkMode::Idle);
  log.Clear();
  Tick(20);
  EXPECT_TRUE(log.entries.empty());

  port.Plug();
  EXPECT_TRUE(holder.DeviceUpdate());
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling, 60));
  EXPECT_TRUE(ctx.link.unitReady);
  EXPECT_EQ(poster.Count(&frameWindow, ID_APM_FIN_INIT_UNIT), 2);
  // Live capture was still on: frames flow again.
  const int frames = poster.Count(&viewWindow, ID_APM_UPD_CAPTURE);
  Tick(12);
  EXPECT_GT(poster.Count(&viewWindow, ID_APM_UPD_CAPTURE), frames);
}

// What decides whether an arrival is news of the unit in service (ignored) or of a unit to open.
TEST_F(HolderTest, TheOpenUnitAnswersOnlyInServiceWithAFreshHeartbeat) {
  EXPECT_FALSE(holder.OpenUnitAnswers()) << "nothing open";
  ASSERT_TRUE(holder.DeviceUpdate());
  EXPECT_FALSE(holder.OpenUnitAnswers()) << "open, still initialising";
  ASSERT_TRUE(TickUntilMode(ELinkMode::Polling));
  Tick(4);
  EXPECT_TRUE(holder.OpenUnitAnswers());
  // With the heartbeat frozen, the unit stays open but its heartbeat value stops changing.
  unit.Faults().frozenHeartbeat = true;
  Tick(70);  // more than 1000 ms without a new heartbeat
  EXPECT_FALSE(holder.OpenUnitAnswers()) << "open but silent";
  unit.Faults().frozenHeartbeat = false;
  Tick(4);
  EXPECT_TRUE(holder.OpenUnitAnswers());
  port.Unplug();
  holder.OnInterfaceRemoved();
  EXPECT_FALSE(holder.OpenUnitAnswers()) << "lost";
}

// A unit missing at start-up needs only a DeviceUpdate after it appears; the earlier ticks in Idle
// leave nothing to undo.
TEST_F(HolderTest, AbsentAtStartUpThenPluggedInComesIntoService) {
  port.Unplug();
  EXPECT_FALSE(holder.DeviceUpdate());
  Tick(10);
  port.Plug();
  EXPECT_TRUE(holder.DeviceUpdate());
  EXPECT_TRUE(TickUntilMode(ELinkMode::Polling, 60));
  EXPECT_TRUE(ctx.link.unitReady);
}

// Tick(6) lets a heartbeat be read first, so the link is fresh and lastHeartbeat is non-zero.
// DeviceUpdate on a unit in service then restarts initialisation, zeroes the heartbeat and stamps
// the change time with the current clock.
TEST_F(HolderTest, DeviceUpdateResetsTheHeartbeatAndStalesTheLink) {
  BringIntoService();
  Tick(6);
  ASSERT_FALSE(ctx.link.linkStale);
  ASSERT_NE(ctx.link.lastHeartbeat, 0);
  EXPECT_TRUE(holder.DeviceUpdate());
  EXPECT_TRUE(ctx.link.linkStale);
  EXPECT_EQ(ctx.link.lastHeartbeat, 0);
  EXPECT_EQ(ctx.link.heartbeatChangeTime, clock.NowMs());
  EXPECT_FALSE(ctx.link.unitReady);
  EXPECT_EQ(scheduler.Mode(), ELinkMode::UnitInit);
}

}  // namespace

namespace {

// Pulls the unit right after a chosen transfer, optionally handling the
// removal at once (inside the unit operation that made the transfer).
class CPullingObserver final : public ISimTransferObserver {
 public:
  // Sits between the port and the log. Every transfer is logged first, so the transfer that
  // triggers the pull is still recorded.
  CPullingObserver(CTransferLog& log, CSimUsbPort& port) : m_log(log), m_port(port) {}
  void OnTransfer(const CSimTransfer& t) override {
    m_log.OnTransfer(t);
    // armed is cleared before unplugging, so each arming pulls the unit exactly once.
    if (armed && trigger(t)) {
      armed = false;
      m_port.Unplug();
      // onPulled, when set, runs the removal handling inside the transfer callback, that is,
      // within the unit operation still in progress.
      if (onPulled) onPulled();
    }
  }
  bool armed = false;
  std::function<bool(const CSimTransfer&)> trigger;
  std::function<void()> onPulled;

 private:
  CTransferLog& m_log;
  CSimUsbPort& m_port;
};

// The triggers are the status request (Control 0x1A), a 12-byte Out taken as a capture request,
// and a 16-byte Out, which is motion command data. Each case is then replugged, and live capture
// must resume.
TEST_F(HolderTest, UnitPulledMidTransferThenReplugged) {
  struct Case {
    const char* name;
    std::function<bool(const CSimTransfer&)> trigger;
    bool removalInside;
  };
  const auto statusRequest = [](const CSimTransfer& t) { return t.op == ESimOp::Control && t.code == 0x1A; };
  const auto captureRequest = [](const CSimTransfer& t) { return t.op == ESimOp::Out && t.length == 12; };
  const auto commandData = [](const CSimTransfer& t) { return t.op == ESimOp::Out && t.length == 16; };
  const Case cases[] = {
      {"before the status read", statusRequest, false},
      {"before the status read, removal inside", statusRequest, true},
      {"before a capture read", captureRequest, false},
      {"before a capture read, removal inside", captureRequest, true},
      {"before a command reply", commandData, true},
  };
  CPullingObserver observer(log, port);
  // The observer replaces the log as the port's observer and forwards every transfer to it.
  port.SetObserver(&observer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BringIntoService();
    ASSERT_EQ(cap.StartLiveCapture(), 1);
    Tick(2);
    observer.trigger = c.trigger;
    observer.onPulled = c.removalInside ? std::function<void()>([&] { holder.OnInterfaceRemoved(); })
                                        : std::function<void()>();
    observer.armed = true;
    const int framesBefore = poster.Count(&viewWindow, ID_APM_UPD_CAPTURE);
    // Only the command-data trigger accepts a 16-byte Out. For that case a stop is sent here, the
    // unit is pulled during its data block, and the call fails.
    if (c.trigger(CSimTransfer{0, ESimOp::Out, 0, 16})) {
      const SMotionCommand stop = motion_commands::StopWinch();
      EXPECT_FALSE(prm.SendMotionCommand(stop));
    }
    // The loop ticks up to 12 times until the trigger has fired.
    for (int i = 0; i < 12 && observer.armed; ++i) Tick();
    ASSERT_FALSE(observer.armed);
    Tick(3);  // transfers on the dead handle fail quietly
    // Cases that did not handle the removal inside the transfer handle it here.
    if (!c.removalInside) holder.OnInterfaceRemoved();
    EXPECT_FALSE(ctx.link.unitReady);
    EXPECT_FALSE(holder.DeviceUpdate());  // the posted ID_APM_UPD_USBDEVICE
    EXPECT_EQ(scheduler.Mode(), ELinkMode::Idle);
    // No capture frame may be posted between the pull and the replug.
    EXPECT_EQ(poster.Count(&viewWindow, ID_APM_UPD_CAPTURE), framesBefore);

    port.Plug();
    ASSERT_TRUE(holder.DeviceUpdate());
    ASSERT_TRUE(TickUntilMode(ELinkMode::Polling, 60));
    ASSERT_TRUE(cap.IsLive());
    // The loop waits up to 40 ticks for the first new frame after the replug.
    for (int i = 0; i < 40 && poster.Count(&viewWindow, ID_APM_UPD_CAPTURE) == framesBefore; ++i) Tick();
    EXPECT_GT(poster.Count(&viewWindow, ID_APM_UPD_CAPTURE), framesBefore);
    // Stopping the capture lets the next case start it again with a result of 1.
    EXPECT_EQ(cap.StopLiveCapture(), 1);
  }
}

}  // namespace

namespace {

// A port whose device list changes between calls, to follow OpenUnit's
// search, re-count and final open step by step.
class CScriptedPort final : public IUsbPort {
 public:
  // Each listed device is given as a vendor and product pair.
  struct Device {
    std::uint16_t vendor, product;
  };
  std::vector<Device> devices;
  // counts are scripted DeviceCount answers consumed front first. Once they run out, the size of
  // devices is answered.
  std::vector<int> counts;  // DeviceCount answers in turn; then devices.size()
  // Records each port call in order, as "count", "open N" or "close", for comparison with the
  // expected search sequence.
  std::vector<std::string> calls;

  int DeviceCount() override {
    calls.push_back("count");
    if (!counts.empty()) {
      const int n = counts.front();
      counts.erase(counts.begin());
      return n;
    }
    return static_cast<int>(devices.size());
  }
  bool Open(int index) override {
    calls.push_back("open " + std::to_string(index));
    // Indexes outside devices fail, as they would after a device vanishes.
    if (index < 0 || index >= static_cast<int>(devices.size())) return false;
    m_open = index;
    return true;
  }
  void Close() override {
    // "close" is recorded only when something was open, so the sequence shows real closes only.
    if (m_open >= 0) calls.push_back("close");
    m_open = -1;
  }
  bool IsOpen() const override { return m_open >= 0; }
  // With nothing open, the ids read 0.
  std::uint16_t VendorId() const override { return m_open >= 0 ? devices[m_open].vendor : 0; }
  std::uint16_t ProductId() const override { return m_open >= 0 ? devices[m_open].product : 0; }
  std::span<const UsbEndpointInfo> Endpoints() const override { return kEndpoints; }
  // Every transfer fails, since these tests cover only the search and the endpoint map.
  bool VendorRequest(std::uint8_t, std::uint8_t reply[2]) override { return false; }
  bool BulkWrite(std::uint8_t, const std::uint8_t*, std::size_t) override { return false; }
  bool BulkRead(std::uint8_t, std::uint8_t*, std::size_t, std::size_t& received) override {
    received = 0;
    return false;
  }
  void ResetPipe(std::uint8_t) override {}

 private:
  // Address and transfer type pairs, where 2 is bulk and 3 is interrupt under the USB standard.
  // 0x83 (interrupt) and 0x05 (not one of the known numbers) are there to stay unmapped.
  static constexpr UsbEndpointInfo kEndpoints[] = {{0x81, 2}, {0x86, 2}, {0x01, 2}, {0x83, 3}, {0x05, 2}};
  int m_open = -1;
};

// Members are built in declaration order, so port and clock exist before the rig that refers to
// them.
struct ScriptedHolder : ::testing::Test {
  CScriptedPort port;
  CFakeClock clock{0};
  CLinkRig link{port, clock};
};

// Index 0 has a different product and is opened, then closed. Index 1 matches and is closed too,
// the devices are counted again, and index 1 is opened for good; index 2 is never tried.
TEST_F(ScriptedHolder, SearchesClosesEachCandidateAndOpensTheFirstMatch) {
  port.devices = {{0x1F1F, 0x1FF2}, {0x1F1F, 0x1FF1}, {0x1F1F, 0x1FF1}};
  CSysUSB& holder = link.holder;
  ASSERT_TRUE(holder.OpenUnit());
  EXPECT_EQ(port.calls, (std::vector<std::string>{"count", "open 0", "close", "open 1", "close",
                                                  "count", "open 1"}));
  // Only bulk endpoints of the known numbers are mapped.
  EXPECT_TRUE(holder.IsEndpointMapped(0x81));
  EXPECT_TRUE(holder.IsEndpointMapped(0x01));
  EXPECT_FALSE(holder.IsEndpointMapped(0x88));
  EXPECT_FALSE(holder.IsEndpointMapped(0x83));
}

TEST_F(ScriptedHolder, UnitGoneBetweenSearchAndOpen) {
  port.devices = {{0x0001, 0x0002}, {0x1F1F, 0x1FF1}};
  // The unit was found at index 1 among two devices, but the re-count reports one, so that index
  // is no longer counted.
  port.counts = {2, 1};  // the second count finds one device fewer
  CSysUSB& holder = link.holder;
  EXPECT_FALSE(holder.OpenUnit());
  EXPECT_FALSE(port.IsOpen());
  // The last call is the re-count, so the holder gives up without the final open.
  EXPECT_EQ(port.calls.back(), "count");
}

// With no match, the search still counts again once before failing.
TEST_F(ScriptedHolder, NoMatchCountsOnceMoreAndFails) {
  port.devices = {{0x0001, 0x0002}};
  CSysUSB& holder = link.holder;
  EXPECT_FALSE(holder.OpenUnit());
  EXPECT_EQ(port.calls, (std::vector<std::string>{"count", "open 0", "close", "count"}));
}

}  // namespace
