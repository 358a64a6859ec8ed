// The whole device link (holder, scheduler, units) over the libusb port,
// through libusb's real Linux code path, against the simulated unit behind an
// emulated device node. The link runs on a fake clock; only libusb's own
// transfer time-outs take real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/command_ids.h"
#include "platform/libusb_port.h"
#include "sim/link_rig.h"
#include "sim/sim_unit.h"
#include "usbfs_router.h"

namespace {

struct SLibusbPortFirst {
  CLibusbPort port;
};

// The shared link rig over the libusb port, which is created after the test bed.
struct SLink : SLibusbPortFirst, CLinkRig {
  explicit SLink(CFakeClock& clock) : CLinkRig(port, clock) {
    port.SetDeviceEventHandler([this](bool arrived) {
      if (arrived)
        holder.OnDeviceArrival();
      else
        holder.OnInterfaceRemoved();
    });
  }
  int ToFrame(std::uint32_t command) const { return poster.Count(&frameWindow, command); }
  int ToView(std::uint32_t command) const { return poster.Count(&viewWindow, command); }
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
  ASSERT_TRUE(link.holder.DeviceUpdate());
  EXPECT_TRUE(link.ctx.link.unitMatched);
  EXPECT_EQ(link.scheduler.Mode(), ELinkMode::UnitInit);

  ASSERT_TRUE(link.TickUntilMode(ELinkMode::Polling));
  EXPECT_TRUE(link.ctx.link.unitReady);
  EXPECT_EQ(link.ctx.link.identity[1], CSimUnit::kModelCode);
  EXPECT_EQ(link.ToFrame(ID_APM_FIN_INIT_UNIT), 1);

  link.Tick(8);  // status reads every 33 ms
  EXPECT_TRUE(link.ctx.link.HasValidRecord());
  EXPECT_FALSE(link.ctx.link.linkStale);

  link.cap.SetLiveGeometryDefaults();
  ASSERT_EQ(link.cap.StartLiveCapture(), 1);
  for (int i = 0; i < 40 && link.ToView(ID_APM_UPD_CAPTURE) < 2; ++i) link.Tick();
  EXPECT_GE(link.ToView(ID_APM_UPD_CAPTURE), 2);
  const std::vector<std::size_t> lengths = bed.LogOf(number).urbLengths;
  EXPECT_GE(std::count(lengths.begin(), lengths.end(), 276480u), 10)
      << "every live piece reaches the unit as one transfer";
}

TEST_F(LibusbLink, WithNoUsbSubsystemTheLinkFindsNoUnitAndStaysIdle) {
  SLink link(clock);
  EXPECT_FALSE(link.holder.DeviceUpdate());
  link.Tick(100);
  EXPECT_EQ(link.scheduler.Mode(), ELinkMode::Idle);
  EXPECT_FALSE(link.ctx.link.unitMatched);
  EXPECT_EQ(link.ToFrame(ID_APM_FIN_INIT_UNIT), 0);
}

TEST_F(LibusbLink, PluggingInLaterBringsTheUnitIntoService) {
  SLink link(clock);
  EXPECT_FALSE(link.holder.DeviceUpdate());
  bed.AddDevice(side, CSimUnit::kVendorId, CSimUnit::kProductId);
  // The arrival comes through libusb's hotplug; the program then handles ID_APM_UPD_USBDEVICE.
  for (int i = 0; i < 100 && link.ToFrame(ID_APM_UPD_USBDEVICE) == 0; ++i) {
    link.port.DeviceCount();  // lets libusb take in the udev news
    link.port.HandleEvents();
  }
  ASSERT_EQ(link.ToFrame(ID_APM_UPD_USBDEVICE), 1);
  ASSERT_TRUE(link.holder.DeviceUpdate());
  EXPECT_TRUE(link.TickUntilMode(ELinkMode::Polling));
}

TEST_F(LibusbLink, PullingTheUnitInServiceEndsInDeviceLossAndIdle) {
  const int number = bed.AddDevice(side, CSimUnit::kVendorId, CSimUnit::kProductId);
  SLink link(clock);
  ASSERT_TRUE(link.holder.DeviceUpdate());
  ASSERT_TRUE(link.TickUntilMode(ELinkMode::Polling));

  bed.Unplug(number);
  link.Tick(4);  // transfers now fail
  for (int i = 0; i < 100 && link.ToFrame(ID_APM_UPD_USBDEVICE) == 0; ++i) {
    link.port.DeviceCount();
    link.port.HandleEvents();
  }
  ASSERT_EQ(link.ToFrame(ID_APM_UPD_USBDEVICE), 1) << "removal reported";
  EXPECT_FALSE(link.ctx.link.unitReady);
  EXPECT_FALSE(link.port.IsOpen());
  EXPECT_FALSE(link.holder.DeviceUpdate());
  link.Tick();
  EXPECT_EQ(link.scheduler.Mode(), ELinkMode::Idle);
}

}  // namespace
