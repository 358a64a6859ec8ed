#pragma once
// The narrow USB interface the device link needs. The libusb implementation
// (platform/libusb_port) and the in-process simulated unit (sim/) both
// provide it; the device units never see anything else.
#include <cstddef>
#include <cstdint>
#include <span>

struct UsbEndpointInfo {
  std::uint8_t address = 0;     // bit 7 set: IN
  std::uint8_t attributes = 0;  // 2: bulk
};

class IUsbPort {
 public:
  virtual ~IUsbPort() = default;

  // Number of present devices that may be the unit; enumerates afresh on every call.
  virtual int DeviceCount() = 0;
  // Opens the device at index (closing any open one first); fills identity and endpoints.
  virtual bool Open(int index) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::uint16_t VendorId() const = 0;
  virtual std::uint16_t ProductId() const = 0;
  virtual std::span<const UsbEndpointInfo> Endpoints() const = 0;

  // Vendor request, device to host, value 0, index 0, reading 2 bytes.
  virtual bool VendorRequest(std::uint8_t code, std::uint8_t reply[2]) = 0;
  // Synchronous bulk transfers with the port's time-out (500 ms for the unit).
  virtual bool BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) = 0;
  virtual bool BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                        std::size_t& received) = 0;
  // Aborts the endpoint's outstanding transfers and resets (clears the halt of) the pipe.
  virtual void ResetPipe(std::uint8_t endpoint) = 0;
};
