/*
 * Finds the unit among the port's devices by vendor and product identifier, opens it and records
 * the endpoints it offers in m_mapped. The kControl slot doubles as the open flag. VendorRequest
 * and both bulk transfers refuse to run without it, and the bulk transfers also need their
 * endpoint's own slot. CloseUnit clears every slot, so a closed unit refuses all transfers.
 */
#include "device/unit_usb.h"

#include "platform/unit_ids.h"

CUnitUSB::CUnitUSB(IUsbPort& port) : m_port(port) {}

CUnitUSB::~CUnitUSB() { CloseUnit(); }

// Any address outside the six listed gives -1, which MapEndpoints skips and IsEndpointMapped
// reports as not offered.
int CUnitUSB::SlotOf(std::uint8_t endpoint) {
  switch (endpoint) {
    case unit_endpoint::kReplyIn: return kIn81;
    case unit_endpoint::kDataIn: return kIn86;
    case unit_endpoint::kIn88: return kIn88;
    case unit_endpoint::kCommandOut: return kOut01;
    case unit_endpoint::kOut02: return kOut02;
    case unit_endpoint::kOut04: return kOut04;
    default: return -1;
  }
}

bool CUnitUSB::HasValidHandle() const { return m_port.IsOpen(); }

bool CUnitUSB::IsUnitOpen() const {
  return m_mapped[kControl] && m_port.IsOpen() && m_port.VendorId() == kUnitVendorId &&
         m_port.ProductId() == kUnitProductId;
}

void CUnitUSB::CloseUnit() {
  if (m_port.IsOpen()) m_port.Close();
  for (bool& mapped : m_mapped) mapped = false;
}

bool CUnitUSB::OpenUnit() {
  if (IsUnitOpen()) return true;
  int count = m_port.DeviceCount();
  if (count <= 0) return false;
  CloseUnit();

  int match = -1;
  // Each device is opened only to read its identifiers and is closed again; the first matching
  // index wins.
  for (int index = 0; index < count; ++index) {
    if (!m_port.Open(index)) continue;
    const bool isUnit = m_port.VendorId() == kUnitVendorId && m_port.ProductId() == kUnitProductId;
    m_port.Close();
    if (isUnit) {
      match = index;
      break;
    }
  }
  if (match < 0) {
    m_port.DeviceCount();
    return false;
  }
  // The device may have gone between the search and the open.
  count = m_port.DeviceCount();
  // The matched index must still exist in the fresh count before it is reopened.
  if (match >= count) return false;
  CloseUnit();
  if (!m_port.Open(match)) return false;
  MapEndpoints();
  return true;
}

void CUnitUSB::MapEndpoints() {
  m_mapped[kControl] = true;
  for (const UsbEndpointInfo& ep : m_port.Endpoints()) {
    // Only endpoints whose attributes byte is exactly 2 are mapped, which is the USB bulk transfer
    // type with no other bits set.
    if (ep.attributes != 2) continue;
    const int slot = SlotOf(ep.address);
    if (slot >= 0) m_mapped[slot] = true;
  }
}

bool CUnitUSB::IsEndpointMapped(std::uint8_t endpoint) const {
  const int slot = SlotOf(endpoint);
  return slot >= 0 && m_mapped[slot];
}

bool CUnitUSB::VendorRequest(std::uint8_t code, std::uint8_t reply[2]) {
  if (!m_mapped[kControl]) return false;
  return m_port.VendorRequest(code, reply);
}

bool CUnitUSB::BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) {
  // An endpoint the device does not offer fails instead of being used blindly.
  if (!m_mapped[kControl] || !IsEndpointMapped(endpoint)) return false;
  return m_port.BulkWrite(endpoint, data, length);
}

bool CUnitUSB::BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                        std::size_t& received) {
  received = 0;
  if (!m_mapped[kControl] || !IsEndpointMapped(endpoint)) return false;
  const bool ok = m_port.BulkRead(endpoint, data, length, received);
  // Clamps the count so callers never see more than the buffer they passed.
  if (received > length) received = length;
  return ok;
}

void CUnitUSB::ResetDataPipe(std::uint8_t endpoint) {
  // No kControl check is needed here, since CloseUnit clears every slot together.
  if (!IsEndpointMapped(endpoint)) return;
  m_port.ResetPipe(endpoint);
}
