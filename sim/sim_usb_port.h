#pragma once
// IUsbPort over one simulated unit, which sits at some index of a list of
// present devices (a test can put a foreign device before it). Unplug() takes
// the unit off the bus: its transfers fail, DeviceCount drops, and the handle
// that was open stays dead until it is closed and opened again after Plug().
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/usb_port.h"
#include "sim/sim_transfer.h"
#include "sim/sim_unit.h"

struct CSimDeviceId {
  std::uint16_t vendor = CSimUnit::kVendorId;
  std::uint16_t product = CSimUnit::kProductId;
  bool isUnit = true;  // false: a foreign device with no usable endpoints
};

class CSimUsbPort final : public IUsbPort {
 public:
  explicit CSimUsbPort(CSimUnit& unit);

  // The present devices, in enumeration order; exactly one entry should be the unit.
  void SetDevices(std::vector<CSimDeviceId> devices);
  void Unplug();
  void Plug();
  bool Plugged() const { return !m_unit.Faults().unplugged; }
  // Told of arrival (true) and removal (false) of the unit, as hotplug would.
  void SetHotplugHandler(std::function<void(bool arrived)> handler) { m_hotplug = std::move(handler); }
  // Sees every transfer; nullptr to stop.
  void SetObserver(ISimTransferObserver* observer) { m_observer = observer; }
  // Called with the time-out (500 ms) whenever a transfer fails by timing out,
  // so a test can move its fake clock as a real blocking transfer would.
  void SetTimeoutWait(std::function<void(std::uint32_t ms)> wait) { m_timeoutWait = std::move(wait); }
  static constexpr std::uint32_t kTimeoutMs = 500;
  CSimUnit& Unit() { return m_unit; }
  int OpenCount() const { return m_openCount; }

  int DeviceCount() override;
  bool Open(int index) override;
  void Close() override;
  bool IsOpen() const override;
  std::uint16_t VendorId() const override;
  std::uint16_t ProductId() const override;
  std::span<const UsbEndpointInfo> Endpoints() const override;
  bool VendorRequest(std::uint8_t code, std::uint8_t reply[2]) override;
  bool BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) override;
  bool BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                std::size_t& received) override;
  void ResetPipe(std::uint8_t endpoint) override;

 private:
  // The devices present now (the unit's entry left out while unplugged).
  const CSimDeviceId* Present(int index) const;
  bool UnitHandleUsable() const;
  void AfterTransfer(bool ok);
  void Notify(ESimOp op, std::uint8_t code, std::size_t length, std::size_t moved, bool ok,
              const std::uint8_t* data);

  CSimUnit& m_unit;
  std::vector<CSimDeviceId> m_devices;
  std::function<void(bool)> m_hotplug;
  std::function<void(std::uint32_t)> m_timeoutWait;
  ISimTransferObserver* m_observer = nullptr;
  bool m_open = false;
  bool m_openIsUnit = false;
  bool m_handleDead = false;
  CSimDeviceId m_openId{};
  int m_openCount = 0;
};
