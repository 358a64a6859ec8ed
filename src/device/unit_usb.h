#pragma once
// The device holder's base: finds and opens the unit on the USB port, keeps
// its endpoint map and gives the device units their transfer primitives.
// libusb splits large bulk transfers itself, so there is no per-endpoint
// transfer size to configure; the port applies the 500 ms time-out.
#include <cstddef>
#include <cstdint>

#include "device/unit_transfers.h"
#include "platform/usb_port.h"

class CUnitUSB : public IUnitTransfers {
 public:
  explicit CUnitUSB(IUsbPort& port);
  ~CUnitUSB() override;
  CUnitUSB(const CUnitUSB&) = delete;
  CUnitUSB& operator=(const CUnitUSB&) = delete;

  bool OpenUnit();
  void CloseUnit();
  // Open, with the unit's vendor and product identifiers.
  bool IsUnitOpen() const;
  bool HasValidHandle() const override;
  bool VendorRequest(std::uint8_t code, std::uint8_t reply[2]) override;
  bool BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) override;
  bool BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                std::size_t& received) override;
  void ResetDataPipe(std::uint8_t endpoint) override;

  bool IsEndpointMapped(std::uint8_t endpoint) const;

 protected:
  IUsbPort& m_port;

 private:
  enum Slot { kControl, kIn81, kIn86, kIn88, kOut01, kOut02, kOut04, kSlotCount };
  static int SlotOf(std::uint8_t endpoint);
  void MapEndpoints();

  bool m_mapped[kSlotCount] = {};
};
