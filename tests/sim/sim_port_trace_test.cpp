// The simulated USB port (device list, plug and unplug, observer) and the
// JSON-lines trace written from it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sim/sim_trace.h"
#include "sim/sim_usb_port.h"
#include "sim_host.h"
#include "support/temp_dir.h"

namespace {

// Copies each reported transfer at callback time, including the moved bytes. A null data pointer,
// as for a pipe reset, gives an empty byte copy.
struct Recorder : ISimTransferObserver {
  struct Entry {
    ESimOp op;
    std::uint8_t code;
    std::size_t length, moved;
    bool ok;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Entry> entries;
  void OnTransfer(const CSimTransfer& t) override {
    entries.push_back({t.op, t.code, t.length, t.moved, t.ok,
                       t.data ? std::vector<std::uint8_t>(t.data, t.data + t.moved)
                              : std::vector<std::uint8_t>{}});
  }
};

class SimPort : public ::testing::Test {
 protected:
  CFakeClock clock{100};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
};

// Index 0 is a foreign device: it opens but has no endpoints and refuses requests. The default
// CSimDeviceId at index 1 is the unit. Open(2) is past the list, so it fails and leaves no handle
// open, even though index 1 was open before.
TEST_F(SimPort, ForeignDeviceBeforeTheUnit) {
  port.SetDevices({CSimDeviceId{0x1234, 0x5678, false}, CSimDeviceId{}});
  ASSERT_EQ(port.DeviceCount(), 2);
  ASSERT_TRUE(port.Open(0));
  EXPECT_EQ(port.VendorId(), 0x1234);
  EXPECT_TRUE(port.Endpoints().empty());
  std::uint8_t ack[2];
  EXPECT_FALSE(port.VendorRequest(0x12, ack));

  ASSERT_TRUE(port.Open(1));
  EXPECT_EQ(port.VendorId(), 0x1F1F);
  EXPECT_EQ(port.ProductId(), 0x1FF1);
  std::vector<std::uint8_t> addresses;
  for (const UsbEndpointInfo& e : port.Endpoints()) {
    EXPECT_EQ(e.attributes, 2);
    addresses.push_back(e.address);
  }
  EXPECT_EQ(addresses, (std::vector<std::uint8_t>{0x81, 0x86, 0x88, 0x01, 0x02, 0x04}));
  EXPECT_TRUE(port.VendorRequest(0x12, ack));
  EXPECT_FALSE(port.Open(2));
  EXPECT_FALSE(port.IsOpen());
}

// Unplug empties the device list, makes requests and reads fail, and blocks Open. Plug restores
// the unit for a fresh Open, and the handler sees false then true.
TEST_F(SimPort, UnplugKillsTheHandleUntilReopenedAfterReplug) {
  std::vector<bool> events;
  port.SetHotplugHandler([&](bool arrived) { events.push_back(arrived); });
  ASSERT_TRUE(port.Open(0));
  std::uint8_t ack[2];
  ASSERT_TRUE(port.VendorRequest(0x12, ack));

  port.Unplug();
  EXPECT_EQ(port.DeviceCount(), 0);
  EXPECT_FALSE(port.VendorRequest(0x12, ack));
  std::uint8_t buf[92];
  // got is preset to 7 so the check below shows a failed read writes 0 to it.
  std::size_t got = 7;
  EXPECT_FALSE(port.BulkRead(0x86, buf, sizeof buf, got));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(port.Open(0));

  port.Plug();
  EXPECT_EQ(port.DeviceCount(), 1);
  ASSERT_TRUE(port.Open(0));
  EXPECT_TRUE(port.VendorRequest(0x12, ack));
  EXPECT_EQ(events, (std::vector<bool>{false, true}));

  // A handle opened before the unplug stays dead after the replug.
  port.Unplug();
  port.Plug();
  EXPECT_FALSE(port.VendorRequest(0x12, ack));
}

// Five calls give five entries in call order. They are the control request with its two ack bytes,
// the written block, a two-byte read, a failed 0x86 read that moved nothing, and the reset, which
// carries its endpoint as the code.
TEST_F(SimPort, ObserverSeesEveryTransferWithItsBytes) {
  Recorder recorder;
  port.SetObserver(&recorder);
  ASSERT_TRUE(port.Open(0));
  std::uint8_t ack[2];
  ASSERT_TRUE(port.VendorRequest(0x89, ack));
  std::vector<std::uint8_t> block = MotionBlock(8, 550, 3);
  ASSERT_TRUE(port.BulkWrite(0x01, block.data(), block.size()));
  std::uint8_t reply[2];
  std::size_t got = 0;
  ASSERT_TRUE(port.BulkRead(0x81, reply, 2, got));
  EXPECT_FALSE(port.BulkRead(0x86, reply, 2, got));
  port.ResetPipe(0x86);

  ASSERT_EQ(recorder.entries.size(), 5u);
  EXPECT_EQ(recorder.entries[0].op, ESimOp::Control);
  EXPECT_EQ(recorder.entries[0].code, 0x89);
  EXPECT_EQ(recorder.entries[0].bytes, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(recorder.entries[1].op, ESimOp::Out);
  EXPECT_EQ(recorder.entries[1].bytes, block);
  EXPECT_EQ(recorder.entries[2].moved, 2u);
  EXPECT_FALSE(recorder.entries[3].ok);
  EXPECT_EQ(recorder.entries[3].length, 2u);
  EXPECT_EQ(recorder.entries[3].moved, 0u);
  EXPECT_EQ(recorder.entries[4].op, ESimOp::Reset);
  EXPECT_EQ(recorder.entries[4].code, 0x86);
}

// The wait hook gets 500 only for the unanswered read and for the request with an armed control
// timeout. The stall and the unplugged request fail without calling it.
TEST_F(SimPort, OnlyTimeOutsCostTheTimeOut) {
  std::vector<std::uint32_t> waits;
  port.SetTimeoutWait([&](std::uint32_t ms) { waits.push_back(ms); });
  ASSERT_TRUE(port.Open(0));
  std::uint8_t buf[2];
  std::size_t got = 0;
  EXPECT_FALSE(port.BulkRead(0x81, buf, 2, got));  // nothing to answer: NAK until the time-out
  EXPECT_EQ(unit.LastFailure(), ESimFailure::Timeout);
  EXPECT_FALSE(port.VendorRequest(0x55, buf));      // stalled at once
  EXPECT_EQ(unit.LastFailure(), ESimFailure::Stall);
  unit.Faults().control.timeout.Next(1);
  EXPECT_FALSE(port.VendorRequest(0x12, buf));
  port.Unplug();
  EXPECT_FALSE(port.VendorRequest(0x12, buf));      // gone: fails at once
  EXPECT_EQ(waits, (std::vector<std::uint32_t>{500, 500}));
}

// Each transfer becomes one JSON line. Control puts the request in "req" and other ops put the
// endpoint in "ep", both in decimal. "data" is lowercase hex of the moved bytes, empty when
// nothing moved, and absent when the data pointer is null. Since big[i] is i mod 256, offset 0xAB
// gives "abacad".
TEST(SimTraceFormat, Lines) {
  const std::uint8_t ack[2] = {0x00, 0x01};
  std::vector<std::uint8_t> big(65208);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i);
  struct Case {
    CSimTransfer t;
    const char* line;
  };
  const Case cases[] = {
      {{12, ESimOp::Control, 0x10, 2, 2, true, ack},
       R"({"t":12,"op":"ctrl","req":16,"len":2,"n":2,"ok":true,"data":"0001"})"},
      {{13, ESimOp::Out, 0x01, 3, 3, true, big.data() + 0xAB},
       R"({"t":13,"op":"out","ep":1,"len":3,"n":3,"ok":true,"data":"abacad"})"},
      {{14, ESimOp::In, 0x86, 65536, 0, false, big.data()},
       R"({"t":14,"op":"in","ep":134,"len":65536,"n":0,"ok":false,"data":""})"},
      {{15, ESimOp::Reset, 0x86, 0, 0, true, nullptr},
       R"({"t":15,"op":"reset","ep":134,"len":0,"n":0,"ok":true})"},
  };
  // Above 64 moved bytes only a 64-byte "head" is printed, so a 65208-byte read fits in kLineMax.
  char line[CSimTrace::kLineMax];
  for (const Case& c : cases) {
    CSimTrace::Format(c.t, line);
    EXPECT_EQ(std::string(line), c.line);
  }
  // 64 bytes still go inline; 65 give the head of 64.
  std::string hex64;
  for (int i = 0; i < 64; ++i) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", i);
    hex64 += h;
  }
  CSimTransfer t{1, ESimOp::In, 0x86, 64, 64, true, big.data()};
  CSimTrace::Format(t, line);
  EXPECT_NE(std::string(line).find("\"data\":\"" + hex64 + "\"}"), std::string::npos);
  t.moved = 65208;
  t.length = 65536;
  CSimTrace::Format(t, line);
  EXPECT_EQ(std::string(line),
            R"({"t":1,"op":"in","ep":134,"len":65536,"n":65208,"ok":true,"head":")" + hex64 + "\"}");
}

// The file is read through a second stream while the trace is still open, so each line must reach
// disk when its transfer happens. "t" is 7, not the clock's 47: it counts from 40, when the trace
// and port were opened.
TEST(SimTraceFile, EachTransferIsOnDiskAsItHappens) {
  CTempDir dir;
  CFakeClock clock{40};
  CSimUnit unit{clock};
  CSimUsbPort port{unit};
  CSimTrace trace;
  const std::string path = (dir.Path() / "t.jsonl").string();
  ASSERT_TRUE(trace.Open(path));
  port.SetObserver(&trace);
  ASSERT_TRUE(port.Open(0));
  clock.Advance(7);
  std::uint8_t ack[2];
  port.VendorRequest(0x12, ack);
  // Read while the trace is still open: the line must already be there.
  std::ifstream in(path);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, R"({"t":7,"op":"ctrl","req":18,"len":2,"n":2,"ok":true,"data":"0000"})");

  // Open fails when the parent directory does not exist.
  EXPECT_FALSE(CSimTrace().Open((dir.Path() / "missing" / "t.jsonl").string()));
}

}  // namespace
