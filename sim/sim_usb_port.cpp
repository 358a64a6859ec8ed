/*
 * Adapts one CSimUnit to IUsbPort. A device list, filtered by the unit's unplugged fault, gives
 * the enumeration indices; Open picks an entry, and transfers reach the unit only while that
 * handle is the unit and not dead. After each transfer, AfterTransfer lets a test advance its
 * clock on a time-out, and Notify reports the transfer to the observer. Unplug kills an open unit
 * handle until Close and a new Open.
 */
#include "sim/sim_usb_port.h"

#include <array>

namespace {
constexpr std::array<UsbEndpointInfo, 6> kUnitEndpoints{{
    {0x81, 2}, {0x86, 2}, {0x88, 2}, {0x01, 2}, {0x02, 2}, {0x04, 2}}};
}  // namespace

// The list starts with one default entry, which is the unit.
CSimUsbPort::CSimUsbPort(CSimUnit& unit) : m_unit(unit), m_devices{CSimDeviceId{}} {}

void CSimUsbPort::SetDevices(std::vector<CSimDeviceId> devices) { m_devices = std::move(devices); }

void CSimUsbPort::Unplug() {
  // A repeated Unplug returns here, so the hotplug handler hears each removal once.
  if (m_unit.Faults().unplugged) return;
  m_unit.Faults().unplugged = true;
  if (m_open && m_openIsUnit) m_handleDead = true;
  if (m_hotplug) m_hotplug(false);
}

void CSimUsbPort::Plug() {
  if (!m_unit.Faults().unplugged) return;
  m_unit.Faults().unplugged = false;
  if (m_hotplug) m_hotplug(true);
}

const CSimDeviceId* CSimUsbPort::Present(int index) const {
  if (index < 0) return nullptr;
  int i = 0;
  for (const CSimDeviceId& d : m_devices) {
    // Skipping the unit shifts later devices down: with {foreign, unit, foreign} unplugged, index
    // 1 is the second foreign device.
    if (d.isUnit && m_unit.Faults().unplugged) continue;
    if (i++ == index) return &d;
  }
  return nullptr;
}

int CSimUsbPort::DeviceCount() {
  int n = 0;
  while (Present(n) != nullptr) ++n;
  return n;
}

bool CSimUsbPort::Open(int index) {
  // The old handle is dropped first, so a failed Open leaves the port closed.
  Close();
  const CSimDeviceId* d = Present(index);
  if (d == nullptr) return false;
  m_open = true;
  m_openId = *d;
  m_openIsUnit = d->isUnit;
  m_handleDead = false;
  ++m_openCount;
  return true;
}

void CSimUsbPort::Close() {
  m_open = false;
  m_openIsUnit = false;
  m_handleDead = false;
}

bool CSimUsbPort::IsOpen() const { return m_open; }
std::uint16_t CSimUsbPort::VendorId() const { return m_open ? m_openId.vendor : 0; }
std::uint16_t CSimUsbPort::ProductId() const { return m_open ? m_openId.product : 0; }

std::span<const UsbEndpointInfo> CSimUsbPort::Endpoints() const {
  if (!m_open || !m_openIsUnit) return {};
  return kUnitEndpoints;
}

bool CSimUsbPort::UnitHandleUsable() const { return m_open && m_openIsUnit && !m_handleDead; }

void CSimUsbPort::Notify(ESimOp op, std::uint8_t code, std::size_t length, std::size_t moved,
                         bool ok, const std::uint8_t* data) {
  if (m_observer == nullptr) return;
  CSimTransfer t;
  t.timeMs = m_unit.ElapsedMs();
  t.op = op;
  t.code = code;
  t.length = length;
  t.moved = moved;
  t.ok = ok;
  t.data = data;
  m_observer->OnTransfer(t);
}

void CSimUsbPort::AfterTransfer(bool ok) {
  // Only time-outs wait; stalls and unplugs fail at once.
  if (!ok && UnitHandleUsable() && m_unit.LastFailure() == ESimFailure::Timeout && m_timeoutWait)
    m_timeoutWait(kTimeoutMs);
}

bool CSimUsbPort::VendorRequest(std::uint8_t code, std::uint8_t reply[2]) {
  // A dead or foreign handle fails without reaching the unit.
  const bool ok = UnitHandleUsable() && m_unit.Control(code, reply);
  AfterTransfer(ok);
  Notify(ESimOp::Control, code, 2, ok ? 2 : 0, ok, reply);
  return ok;
}

bool CSimUsbPort::BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) {
  const bool ok = UnitHandleUsable() && m_unit.BulkOut(endpoint, data, length);
  AfterTransfer(ok);
  // On a short write, LastOutAccepted can be less than length.
  Notify(ESimOp::Out, endpoint, length, ok ? m_unit.LastOutAccepted() : 0, ok, data);
  return ok;
}

bool CSimUsbPort::BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                           std::size_t& received) {
  received = 0;
  const bool ok = UnitHandleUsable() && m_unit.BulkIn(endpoint, data, length, received);
  // Discards any count the unit set before failing.
  if (!ok) received = 0;
  AfterTransfer(ok);
  Notify(ESimOp::In, endpoint, length, received, ok, data);
  return ok;
}

void CSimUsbPort::ResetPipe(std::uint8_t endpoint) {
  if (UnitHandleUsable()) m_unit.ResetPipe(endpoint);
  Notify(ESimOp::Reset, endpoint, 0, 0, UnitHandleUsable(), nullptr);
}
