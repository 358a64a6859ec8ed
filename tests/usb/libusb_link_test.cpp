// The whole device link (holder, scheduler, units) over the libusb port,
// through libusb's real Linux code path, against the simulated unit behind an
// emulated device node. The link runs on a fake clock; only libusb's own
// transfer time-outs take real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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
#include "platform/libusb_port.h"
#include "sim/sim_unit.h"
#include "usbfs_router.h"

namespace {

constexpr std::uint32_t kUpdateUsbDevice = 32772;
constexpr std::uint32_t kFinInitUnit = 32774;
constexpr std::uint32_t kUpdateCapture = 32775;

class CClockWaiter final : public IWaiter {
 public:
  explicit CClockWaiter(CFakeClock& clock) : m_clock(clock) {}
  void WaitMs(std::uint32_t ms) override { m_clock.Advance(ms); }

 private:
  CFakeClock& m_clock;
};

class CPostLog final : public ICommandPoster {
 public:
  void Post(PostTarget target, std::uint32_t command) override { posts.push_back({target, command}); }
  int Count(std::uint32_t command) const {
    return static_cast<int>(std::count_if(posts.begin(), posts.end(),
                                          [&](const auto& p) { return p.second == command; }));
  }
  std::vector<std::pair<PostTarget, std::uint32_t>> posts;
};

// The link as the main frame owns it, with its port created after the test bed.
struct SLink {
  explicit SLink(CFakeClock& clock)
      : port(), waiter(clock), ctx(port, clock, poster, waiter), scheduler(ctx), prm(ctx),
        msr(ctx), cap(ctx), clock(clock) {
    ctx.mainFrame = &frameWindow;
    holder = std::make_unique<CSysUSB>(ctx);
    scheduler.BindUnits(prm, msr, cap);
    cap.SetNotifyWindow(&viewWindow);
    port.SetDeviceEventHandler([this](bool arrived) {
      if (arrived)
        holder->OnDeviceArrival();
      else
        holder->OnInterfaceRemoved();
    });
  }
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(16);
      scheduler.Step();
    }
  }
  bool TickUntilMode(int mode, int maxTicks = 300) {
    for (int i = 0; i < maxTicks && scheduler.Mode() != mode; ++i) Tick();
    return scheduler.Mode() == mode;
  }

  CLibusbPort port;
  CPostLog poster;
  CClockWaiter waiter;
  CLinkContext ctx;
  CUsbPollingProc scheduler;
  CUnitUsbPrm prm;
  CUnitUsbMsr msr;
  CUnitUsbCap cap;
  std::unique_ptr<CSysUSB> holder;
  CFakeClock& clock;
  int frameWindow = 0;
  int viewWindow = 0;
};

class LibusbLink : public ::testing::Test {
 protected:
  CFakeClock clock{100000};
  CSimUnit unit{clock};
  CUnitSideOf<CSimUnit> side{unit};
  CUmockdevBed bed;
};

TEST_F(LibusbLink, TheSimulatedUnitComesIntoServiceAndDeliversLiveFrames) {
  const int number = bed.AddDevice(side, CSimUnit::kVendorId, CSimUnit::kProductId);
  SLink link(clock);
  ASSERT_TRUE(link.holder->DeviceUpdate());
  EXPECT_TRUE(link.ctx.link.unitMatched);
  EXPECT_EQ(link.scheduler.Mode(), 1);

  ASSERT_TRUE(link.TickUntilMode(2));
  EXPECT_TRUE(link.ctx.link.unitReady);
  EXPECT_EQ(link.ctx.link.identity[1], CSimUnit::kModelCode);
  EXPECT_EQ(link.poster.Count(kFinInitUnit), 1);

  link.Tick(8);  // status reads every 33 ms
  EXPECT_TRUE(link.ctx.link.HasValidRecord());
  EXPECT_FALSE(link.ctx.link.linkStale);

  link.cap.SetLiveGeometryDefaults();
  ASSERT_EQ(link.cap.StartLiveCapture(), 1);
  for (int i = 0; i < 40 && link.poster.Count(kUpdateCapture) < 2; ++i) link.Tick();
  EXPECT_GE(link.poster.Count(kUpdateCapture), 2);
  const std::vector<std::size_t> lengths = bed.LogOf(number).urbLengths;
  EXPECT_GE(std::count(lengths.begin(), lengths.end(), 276480u), 10)
      << "every live piece reaches the unit as one transfer";
}

TEST_F(LibusbLink, WithNoUsbSubsystemTheLinkFindsNoUnitAndStaysIdle) {
  SLink link(clock);
  EXPECT_FALSE(link.holder->DeviceUpdate());
  link.Tick(100);
  EXPECT_EQ(link.scheduler.Mode(), 0);
  EXPECT_FALSE(link.ctx.link.unitMatched);
  EXPECT_EQ(link.poster.Count(kFinInitUnit), 0);
}

TEST_F(LibusbLink, PluggingInLaterBringsTheUnitIntoService) {
  SLink link(clock);
  EXPECT_FALSE(link.holder->DeviceUpdate());
  bed.AddDevice(side, CSimUnit::kVendorId, CSimUnit::kProductId);
  // The arrival comes through libusb's hotplug; the program then handles 32772.
  for (int i = 0; i < 100 && link.poster.Count(kUpdateUsbDevice) == 0; ++i) {
    link.port.DeviceCount();  // lets libusb take in the udev news
    link.port.HandleEvents();
  }
  ASSERT_EQ(link.poster.Count(kUpdateUsbDevice), 1);
  ASSERT_TRUE(link.holder->DeviceUpdate());
  EXPECT_TRUE(link.TickUntilMode(2));
}

TEST_F(LibusbLink, PullingTheUnitInServiceEndsInDeviceLossAndIdle) {
  const int number = bed.AddDevice(side, CSimUnit::kVendorId, CSimUnit::kProductId);
  SLink link(clock);
  ASSERT_TRUE(link.holder->DeviceUpdate());
  ASSERT_TRUE(link.TickUntilMode(2));

  bed.Unplug(number);
  link.Tick(4);  // transfers now fail
  for (int i = 0; i < 100 && link.poster.Count(kUpdateUsbDevice) == 0; ++i) {
    link.port.DeviceCount();
    link.port.HandleEvents();
  }
  ASSERT_EQ(link.poster.Count(kUpdateUsbDevice), 1) << "removal reported";
  EXPECT_FALSE(link.ctx.link.unitReady);
  EXPECT_FALSE(link.port.IsOpen());
  EXPECT_FALSE(link.holder->DeviceUpdate());
  link.Tick();
  EXPECT_EQ(link.scheduler.Mode(), 0);
}

}  // namespace
