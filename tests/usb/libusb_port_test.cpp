// The libusb port through libusb's real Linux code path, against devices whose
// node and sysfs entry are emulated by umockdev.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <numeric>
#include <thread>

#include "platform/libusb_port.h"
#include "usbfs_router.h"

namespace {

// A minimal unit side: answers control requests with a set word, records what
// is written and replies from per-endpoint queues (an empty queue: no answer).
class CStandInUnit final : public IUnitSide {
 public:
  // Logs the request code and answers with the two bytes in `ack`. It always succeeds.
  bool Control(std::uint8_t request, std::uint8_t reply[2]) override {
    std::lock_guard lock(m_mutex);
    requests.push_back(request);
    reply[0] = ack[0];
    reply[1] = ack[1];
    return true;
  }
  // Keeps a copy of each block together with its endpoint, so tests can compare the bytes.
  bool BulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) override {
    std::lock_guard lock(m_mutex);
    written.push_back({endpoint, std::vector<std::uint8_t>(data, data + length)});
    return true;
  }
  // Takes the oldest queued reply for the endpoint. An empty queue returns false, which the port
  // sees as no answer. A reply longer than the buffer is cut to `length`, and `received` is the
  // number of bytes copied.
  bool BulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
              std::size_t& received) override {
    std::lock_guard lock(m_mutex);
    auto& queue = replies[endpoint];
    if (queue.empty()) return false;
    const std::vector<std::uint8_t> reply = std::move(queue.front());
    queue.pop_front();
    received = std::min(length, reply.size());
    std::copy_n(reply.begin(), received, data);
    return true;
  }
  void ResetPipe(std::uint8_t endpoint) override {
    std::lock_guard lock(m_mutex);
    resets.push_back(endpoint);
  }
  // Takes the same mutex as the callbacks, so replies can be queued while a transfer is in
  // progress.
  void Queue(std::uint8_t endpoint, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(m_mutex);
    replies[endpoint].push_back(std::move(bytes));
  }

  // Two zero bytes unless a test sets them before the request.
  std::uint8_t ack[2] = {0, 0};
  std::vector<std::uint8_t> requests;
  std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> written;
  std::vector<std::uint8_t> resets;

 private:
  std::mutex m_mutex;
  std::map<std::uint8_t, std::deque<std::vector<std::uint8_t>>> replies;
};

constexpr std::uint16_t kVendor = 0x1F1F;
constexpr std::uint16_t kProduct = 0x1FF1;

// Collects what the port reports and waits for it on the port's event descriptors,
// as the program's UI thread does.
struct EventLog {
  // true for an arrival, false for a removal, in the order the port reported them.
  std::vector<bool> events;
  void Attach(CLibusbPort& port) {
    port.SetDeviceEventHandler([this](bool arrived) { events.push_back(arrived); });
  }
  // Polls the port's event descriptors in 200 ms slices and lets HandleEvents deliver what
  // arrived. It stops once `count` events are logged or after 10 s, and returns whether enough
  // arrived.
  bool WaitFor(CLibusbPort& port, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::vector<pollfd> fds;
      for (int fd : port.EventFds()) fds.push_back({fd, POLLIN, 0});
      poll(fds.data(), fds.size(), 200);
      port.HandleEvents();
    }
    return events.size() >= count;
  }
};

// Three devices: one with another vendor id, which is not counted, and two with kVendor. Index 0
// must be the 0x0001 sibling.
TEST(LibusbPort, FindsTheVendorsDevicesAndOpensByIndex) {
  CUmockdevBed bed;
  CStandInUnit sibling, unit, foreign;
  bed.AddDevice(foreign, 0x1234, 0x5678);
  const int siblingNumber = bed.AddDevice(sibling, kVendor, 0x0001);
  const int unitNumber = bed.AddDevice(unit, kVendor, kProduct);
  CLibusbPort port;
  ASSERT_TRUE(port.Ready());

  EXPECT_EQ(port.DeviceCount(), 2);  // the foreign device is no candidate
  ASSERT_TRUE(port.Open(0));
  EXPECT_EQ(port.VendorId(), kVendor);
  EXPECT_EQ(port.ProductId(), 0x0001);
  EXPECT_EQ(bed.LogOf(siblingNumber).claims, 1);

  // Opening a second index first releases the claim on the device that was open.
  ASSERT_TRUE(port.Open(1));  // closes the sibling first
  EXPECT_EQ(bed.LogOf(siblingNumber).releases, 1);
  EXPECT_EQ(port.ProductId(), kProduct);
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(bed.LogOf(unitNumber).claims, 1);

  std::vector<std::pair<int, int>> endpoints;
  // In USB, attributes 2 means a bulk endpoint, and bit 0x80 of the address marks an IN endpoint.
  for (const UsbEndpointInfo& e : port.Endpoints()) endpoints.push_back({e.address, e.attributes});
  const std::vector<std::pair<int, int>> expected = {{0x01, 2}, {0x81, 2}, {0x86, 2},
                                                     {0x88, 2}, {0x02, 2}, {0x04, 2}};
  EXPECT_EQ(endpoints, expected);

  // An index past the candidates fails as Gone and leaves nothing open, not even the device that
  // was open before.
  EXPECT_FALSE(port.Open(2));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.LastOpenFailure(), CLibusbPort::OpenFailure::Gone);
  port.Close();
  EXPECT_EQ(port.VendorId(), 0);
}

class LibusbPortWithUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device is added before the port is built, so the port's first count sees it.
    number = bed.AddDevice(unit, kVendor, kProduct);
    port = std::make_unique<CLibusbPort>();
    ASSERT_EQ(port->DeviceCount(), 1);
    ASSERT_TRUE(port->Open(0));
  }
  // Destroys the port while the bed still emulates the device node.
  void TearDown() override { port.reset(); }

  CUmockdevBed bed;
  CStandInUnit unit;
  int number = 0;
  std::unique_ptr<CLibusbPort> port;
};

TEST_F(LibusbPortWithUnit, VendorRequestReadsTheTwoByteWord) {
  unit.ack[0] = 0x00;
  unit.ack[1] = 0x01;
  // Pre-filled with 0xEE so the check shows both bytes were written by the reply.
  std::uint8_t reply[2] = {0xEE, 0xEE};
  ASSERT_TRUE(port->VendorRequest(0x1B, reply));
  EXPECT_EQ(reply[0], 0x00);
  EXPECT_EQ(reply[1], 0x01);
  EXPECT_EQ(unit.requests, std::vector<std::uint8_t>{0x1B});
}

TEST_F(LibusbPortWithUnit, BulkWriteDeliversTheBlockUnchanged) {
  const std::vector<std::uint8_t> block = {0, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(port->BulkWrite(0x01, block.data(), block.size()));
  ASSERT_EQ(unit.written.size(), 1u);
  EXPECT_EQ(unit.written[0].first, 0x01);
  EXPECT_EQ(unit.written[0].second, block);
  // 0x81 has the IN bit set, so the port refuses to write to it.
  EXPECT_FALSE(port->BulkWrite(0x81, block.data(), block.size())) << "IN endpoint refused";
}

TEST_F(LibusbPortWithUnit, BulkReadReportsShortAndFullReplies) {
  // Two queued replies against a 6-byte buffer: the 2-byte one is reported as a short read.
  unit.Queue(0x81, {0x00, 0x00});
  unit.Queue(0x81, {1, 2, 3, 4, 5, 6});
  std::uint8_t reply[6] = {};
  std::size_t received = 99;
  ASSERT_TRUE(port->BulkRead(0x81, reply, sizeof reply, received));
  EXPECT_EQ(received, 2u);
  ASSERT_TRUE(port->BulkRead(0x81, reply, sizeof reply, received));
  EXPECT_EQ(received, 6u);
  EXPECT_EQ(std::vector<std::uint8_t>(reply, reply + 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LibusbPortWithUnit, A276480ByteCapturePieceIsOneTransfer) {
  std::vector<std::uint8_t> piece(276480);
  // The uint8_t values wrap 0 to 255, so a lost or reordered stretch would show up in the
  // comparison.
  std::iota(piece.begin(), piece.end(), 0);
  unit.Queue(0x86, piece);
  std::vector<std::uint8_t> buffer(piece.size());
  std::size_t received = 0;
  const bool read = port->BulkRead(0x86, buffer.data(), buffer.size(), received);
  ASSERT_TRUE(read);
  EXPECT_EQ(received, piece.size());
  EXPECT_EQ(buffer, piece);
  const CUmockdevBed::Log log = bed.LogOf(number);
  ASSERT_FALSE(log.urbLengths.empty());
  // The last URB carries the whole piece, so the port did not split the read.
  EXPECT_EQ(log.urbLengths.back(), piece.size());
}

// With nothing queued, the read gets no answer and has to wait out the port's time-out.
TEST_F(LibusbPortWithUnit, AnUnansweredReadTimesOutAndTheDeviceStaysUsable) {
  std::uint8_t reply[2];
  // Set to 7 so the check shows a failed read resets it to 0.
  std::size_t received = 7;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(port->BulkRead(0x81, reply, sizeof reply, received));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(received, 0u);
  EXPECT_EQ(bed.LogOf(number).discarded, 1) << "libusb cancels the URB at the time-out";
  // The lower bound shows the read waited for the time-out instead of failing at once.
  EXPECT_GE(waited, std::chrono::milliseconds(450));

  unit.Queue(0x81, {0x12, 0x34});
  ASSERT_TRUE(port->BulkRead(0x81, reply, sizeof reply, received));
  EXPECT_EQ(reply[0], 0x12);
}

TEST_F(LibusbPortWithUnit, ResetPipeClearsTheEndpointsHalt) {
  port->ResetPipe(0x86);
  EXPECT_EQ(unit.resets, std::vector<std::uint8_t>{0x86});
  EXPECT_EQ(bed.LogOf(number).clearedEndpoints, std::vector<std::uint8_t>{0x86});
}

TEST_F(LibusbPortWithUnit, ADevicePulledDuringAReadFailsTheReadAndIsReportedGone) {
  EventLog log;
  log.Attach(*port);
  // Waits until a read on 0x86 is pending before unplugging, so the removal meets a transfer in
  // flight.
  std::thread puller([&] {
    bed.WaitForPendingTransfer(number, 0x86);
    bed.Unplug(number);
  });
  std::vector<std::uint8_t> buffer(65536);
  std::size_t received = 1;
  EXPECT_FALSE(port->BulkRead(0x86, buffer.data(), buffer.size(), received));
  puller.join();
  EXPECT_EQ(received, 0u);
  // Failed by the removal, not by running into the 500 ms time-out.
  EXPECT_EQ(port->LastTransferFailure(), CLibusbPort::TransferFailure::Gone);

  std::uint8_t reply[2];
  // A request after the removal also fails, and the removal then arrives as a false event.
  EXPECT_FALSE(port->VendorRequest(0x12, reply));
  ASSERT_TRUE(log.WaitFor(*port, 1));
  EXPECT_EQ(log.events, std::vector<bool>{false});
  port->Close();
  // Once closed, the removed device is no longer counted and index 0 cannot be opened.
  EXPECT_EQ(port->DeviceCount(), 0);
  EXPECT_FALSE(port->Open(0));
}

TEST(LibusbPort, HotplugReportsArrivalOnTheEventDescriptors) {
  CUmockdevBed bed;
  CLibusbPort port;
  ASSERT_TRUE(port.Ready());
  // The later WaitFor relies on hotplug and on event descriptors to poll.
  ASSERT_TRUE(port.HasHotplug());
  EXPECT_FALSE(port.EventFds().empty());
  EventLog log;
  log.Attach(port);
  EXPECT_EQ(port.DeviceCount(), 0);

  CStandInUnit unit;
  bed.AddDevice(unit, kVendor, kProduct);
  ASSERT_TRUE(log.WaitFor(port, 1));
  EXPECT_EQ(log.events, std::vector<bool>{true});
  EXPECT_EQ(port.DeviceCount(), 1);
  EXPECT_TRUE(port.Open(0));
}

TEST(LibusbPort, WithoutHotplugARescanReportsArrivalAndRemoval) {
  CUmockdevBed bed;
  CLibusbPort::Options options;
  // Without hotplug, arrivals and removals are only reported when Rescan compares the devices with
  // the previous scan.
  options.useHotplug = false;
  CLibusbPort port(options);
  EXPECT_FALSE(port.HasHotplug());
  EventLog log;
  log.Attach(port);

  port.Rescan();
  EXPECT_TRUE(log.events.empty());
  CStandInUnit unit, sibling;
  // A kVendor device with another product id produces no event; only kProduct is reported.
  bed.AddDevice(sibling, kVendor, 0x0002);  // not the unit: no news
  const int number = bed.AddDevice(unit, kVendor, kProduct);
  port.Rescan();
  EXPECT_EQ(log.events, std::vector<bool>{true});
  // A rescan that finds the same device does not report it again.
  port.Rescan();
  EXPECT_EQ(log.events.size(), 1u) << "news only once";
  bed.Unplug(number);
  port.Rescan();
  EXPECT_EQ(log.events, (std::vector<bool>{true, false}));
}

TEST(LibusbPort, WithNoUsbSubsystemThereIsNoUnit) {
  CUmockdevBed bed;  // nothing under /sys/bus/usb nor /dev/bus/usb
  CLibusbPort port;
  ASSERT_TRUE(port.Ready()) << "libusb starts without a USB subsystem";
  EXPECT_EQ(port.DeviceCount(), 0);
  EXPECT_FALSE(port.Open(0));
  EXPECT_FALSE(port.IsOpen());
  std::uint8_t reply[2];
  EXPECT_FALSE(port.VendorRequest(0x12, reply));
  std::size_t received = 0;
  EXPECT_FALSE(port.BulkRead(0x81, reply, 2, received));
}

TEST(LibusbPort, AUnitThatMayNotBeOpenedIsReportedAsAPermissionProblem) {
  CUmockdevBed bed;
  CStandInUnit unit;
  const int number = bed.AddDevice(unit, kVendor, kProduct);
  CLibusbPort port;
  ASSERT_EQ(port.DeviceCount(), 1);

  // Open as an ordinary user would: the node is not shared with this user.
  const bool root = geteuid() == 0;
  // Without root the node is made unreadable to everyone. With root it stays readable only by its
  // owner, and the effective uid is then dropped so the open runs as another user.
  ASSERT_EQ(chmod(bed.RealNodePath(number).c_str(), root ? 0600 : 0000), 0);
  bed.ShareWithEveryone();
  if (root && seteuid(65534) != 0) {
    GTEST_SKIP() << "cannot drop privileges";
  }
  // The result and failure are read while the uid is still dropped, and the uid is restored before
  // any assertion can end the test.
  const bool opened = port.Open(0);
  const CLibusbPort::OpenFailure failure = port.LastOpenFailure();
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(failure, CLibusbPort::OpenFailure::Permission);
  EXPECT_EQ(port.LastFailedProductId(), kProduct);
  // The permission message names the udev rules file to install.
  EXPECT_NE(UsbPermissionMessage().find("70-karvo-unit.rules"), std::string::npos);
}

}  // namespace
