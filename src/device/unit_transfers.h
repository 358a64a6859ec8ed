#pragma once
// The transfer primitives the device units use, offered by the device holder
// (CUnitUSB). Every call fails while the unit is not open.
#include <cstddef>
#include <cstdint>

class IUnitTransfers {
 public:
  virtual ~IUnitTransfers() = default;
  // The device has a valid handle (whatever it is).
  virtual bool HasValidHandle() const = 0;
  // Control request `code`, reading the 2-byte acknowledge into reply.
  virtual bool VendorRequest(std::uint8_t code, std::uint8_t reply[2]) = 0;
  virtual bool BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) = 0;
  virtual bool BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                        std::size_t& received) = 0;
  // Aborts the endpoint's transfers and resets its pipe.
  virtual void ResetDataPipe(std::uint8_t endpoint) = 0;
};
