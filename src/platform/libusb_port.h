#pragma once
// IUsbPort on libusb: synchronous transfers with a fixed time-out on the
// claimed interface 0 of a device of the unit's vendor, plus arrival and
// removal of the unit (libusb hotplug, or a rescan where hotplug is missing).
//
// Nothing here runs on a thread of its own. Hotplug news arrives on libusb's
// event descriptor (EventFds); the owner watches those descriptors on its UI
// thread and calls HandleEvents, which delivers arrivals and removals to the
// event handler there, never inside a libusb call.
//
// Large bulk reads need no transfer-size setting: libusb hands a 276,480-byte
// capture piece to the kernel as one call (or splits it itself on kernels
// that limit the request size), so the 262,144-byte transfer size that the
// unit's Windows driver is given for endpoint 0x86 has no equivalent here.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/unit_ids.h"
#include "platform/usb_port.h"

#include <libusb.h>

class CLibusbPort final : public IUsbPort {
 public:
  struct Options {
    std::uint16_t vendorId = kUnitVendorId;    // devices of this vendor are candidates
    std::uint16_t productId = kUnitProductId;  // the unit; arrivals and removals are reported for it
    unsigned timeoutMs = 500;
    bool useHotplug = true;            // false: rely on Rescan() even where hotplug exists
  };
  enum class OpenFailure { None, Permission, Busy, Gone, Other };
  enum class TransferFailure { None, Timeout, Gone, Stall, Other };
  // Called on the thread that runs HandleEvents / Rescan; arrived false = removal.
  using DeviceEventHandler = std::function<void(bool arrived)>;

  CLibusbPort();
  explicit CLibusbPort(const Options& options);
  ~CLibusbPort() override;
  CLibusbPort(const CLibusbPort&) = delete;
  CLibusbPort& operator=(const CLibusbPort&) = delete;

  // False when libusb could not be initialised; the port then finds no device.
  bool Ready() const { return m_context != nullptr; }

  int DeviceCount() override;
  bool Open(int index) override;
  void Close() override;
  bool IsOpen() const override { return m_handle != nullptr; }
  std::uint16_t VendorId() const override { return m_vendorId; }
  std::uint16_t ProductId() const override { return m_productId; }
  std::span<const UsbEndpointInfo> Endpoints() const override;

  bool VendorRequest(std::uint8_t code, std::uint8_t reply[2]) override;
  bool BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) override;
  bool BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                std::size_t& received) override;
  void ResetPipe(std::uint8_t endpoint) override;

  // --- arrival and removal ---
  void SetDeviceEventHandler(DeviceEventHandler handler) { m_handler = std::move(handler); }
  // Called when news was queued inside a transfer (where it must not be delivered); the owner
  // then arranges a later HandleEvents() call on its own thread, outside any transfer.
  void SetWakeHandler(std::function<void()> wake) { m_wake = std::move(wake); }
  // True when libusb reports arrivals and removals itself; otherwise call Rescan() every second.
  bool HasHotplug() const { return m_hotplugRegistered; }
  // Descriptors to watch for reading; when one is readable, call HandleEvents().
  std::vector<int> EventFds() const;
  // Lets libusb process what is pending (without waiting) and delivers arrivals and removals.
  void HandleEvents();
  // Compares the units present now with those seen last time and reports the difference.
  void Rescan();

  // Why the last Open failed; Permission means the unit is there but the user may not open it.
  OpenFailure LastOpenFailure() const { return m_lastFailure; }
  // Product identifier of the device whose open failed last (0 when none was found).
  std::uint16_t LastFailedProductId() const { return m_failedProductId; }
  // Why the last transfer failed (None when it went through).
  TransferFailure LastTransferFailure() const { return m_lastTransferFailure; }

 private:
  static int LIBUSB_CALL HotplugCallback(libusb_context* context, libusb_device* device,
                                         libusb_hotplug_event event, void* self);
  std::vector<libusb_device*> Candidates(libusb_device** list, ssize_t count) const;
  bool CandidateAt(int index, libusb_device*& device);
  std::vector<std::uint32_t> PresentUnits();
  void Deliver();

  Options m_options;
  libusb_context* m_context = nullptr;
  libusb_device_handle* m_handle = nullptr;
  std::uint16_t m_vendorId = 0;
  std::uint16_t m_productId = 0;
  std::array<UsbEndpointInfo, 32> m_endpoints{};
  std::size_t m_endpointCount = 0;
  bool m_claimed = false;
  OpenFailure m_lastFailure = OpenFailure::None;
  std::uint16_t m_failedProductId = 0;
  TransferFailure m_lastTransferFailure = TransferFailure::None;
  void NoteTransfer(int rc);

  DeviceEventHandler m_handler;
  std::function<void()> m_wake;
  bool m_hotplugRegistered = false;
  libusb_hotplug_callback_handle m_hotplugHandle = 0;
  // Arrivals (true) and removals (false) not yet delivered; libusb may call back from inside
  // a transfer on the link's thread.
  std::mutex m_pendingLock;
  std::vector<bool> m_pending;
  std::vector<std::uint32_t> m_lastPresent;  // bus << 8 | address of the units seen by Rescan
  bool m_delivering = false;
};

// The operator's message when the unit is present but may not be opened.
std::string UsbPermissionMessage();
