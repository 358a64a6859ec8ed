#pragma once
// A USB device emulated with umockdev: the device node and sysfs entry live in
// a umockdev test bed, and the usbfs calls that libusb makes on the node are
// answered here by handing each transfer to a unit-side object (the simulated
// unit in the tests). libusb itself runs its real Linux code path.
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

// What the device answers; a false result leaves the transfer unanswered, so
// the host's time-out ends it.
class IUnitSide {
 public:
  virtual ~IUnitSide() = default;
  virtual bool Control(std::uint8_t request, std::uint8_t reply[2]) = 0;
  virtual bool BulkOut(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) = 0;
  virtual bool BulkIn(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                      std::size_t& received) = 0;
  virtual void ResetPipe(std::uint8_t endpoint) = 0;
  // Bytes the last BulkOut really took (a short write takes fewer).
  virtual std::size_t LastOutAccepted(std::size_t offered) const { return offered; }
};

// Adapts any class with those four operations (the simulated unit).
template <class Unit>
class CUnitSideOf final : public IUnitSide {
 public:
  explicit CUnitSideOf(Unit& unit) : m_unit(unit) {}
  bool Control(std::uint8_t r, std::uint8_t reply[2]) override { return m_unit.Control(r, reply); }
  bool BulkOut(std::uint8_t ep, const std::uint8_t* d, std::size_t n) override {
    return m_unit.BulkOut(ep, d, n);
  }
  bool BulkIn(std::uint8_t ep, std::uint8_t* d, std::size_t n, std::size_t& got) override {
    return m_unit.BulkIn(ep, d, n, got);
  }
  void ResetPipe(std::uint8_t ep) override { m_unit.ResetPipe(ep); }
  std::size_t LastOutAccepted(std::size_t offered) const override {
    if constexpr (requires(const Unit& u) { u.LastOutAccepted(); })
      return m_unit.LastOutAccepted();
    else
      return offered;
  }

 private:
  Unit& m_unit;
};

// One test bed with any number of emulated devices on bus 1.
class CUmockdevBed {
 public:
  CUmockdevBed();
  ~CUmockdevBed();
  CUmockdevBed(const CUmockdevBed&) = delete;
  CUmockdevBed& operator=(const CUmockdevBed&) = delete;

  // Adds a device (sends its "add" event); its transfers go to unit. Returns its number (1, 2, ...).
  int AddDevice(IUnitSide& unit, std::uint16_t vendorId, std::uint16_t productId);
  // Pulls device n out: transfers in flight end, later calls fail, "remove" is announced.
  void Unplug(int device);

  // What the host did, for assertions (thread-safe).
  struct Log {
    int submitted = 0;
    int discarded = 0;
    int claims = 0;
    int releases = 0;
    int clearHalts = 0;
    std::vector<std::uint8_t> clearedEndpoints;
    std::vector<std::size_t> urbLengths;  // buffer length of each submitted URB
  };
  Log LogOf(int device);
  // Blocks until a transfer on endpoint of device is waiting for an answer.
  void WaitForPendingTransfer(int device, std::uint8_t endpoint);

  // Opens the bed's folders and sockets to every user (the device nodes keep their modes).
  void ShareWithEveryone();
  std::string DevicePath(int device) const;  // as the host sees it
  std::string RealNodePath(int device) const { return m_root + DevicePath(device); }

 private:
  struct Urb {
    UMockdevIoctlData* data;  // referenced while the device holds it
    std::uint8_t endpoint;
    int status;
  };
  struct Device {
    CUmockdevBed* bed = nullptr;
    int number = 0;
    IUnitSide* unit = nullptr;
    UMockdevIoctlBase* handler = nullptr;
    std::string sysPath;
    int fifo = -1;           // our end of the node: full = nothing to reap
    bool connected = true;
    std::vector<Urb> pending;  // submitted, not answered
    std::deque<Urb> finished;  // answered, not yet reaped
    Log log;
  };
  static int HandleIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, Device* device);
  bool Ioctl(Device& device, UMockdevIoctlClient* client);
  void Finish(Device& device, Urb urb);
  static void FillFifo(Device& device);
  static void DrainFifo(Device& device);
  Device* Find(int device);

  UMockdevTestbed* m_bed = nullptr;
  std::string m_root;
  std::vector<std::unique_ptr<Device>> m_devices;
  std::mutex m_mutex;
  std::condition_variable m_changed;
};
