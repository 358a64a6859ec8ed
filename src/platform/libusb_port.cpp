/*
 * Implements the USB port on libusb. Open picks a device by index among devices of the configured
 * vendor, ordered by bus and address, then claims its interface 0 and copies the endpoint list.
 * The device is then used for synchronous control and bulk transfers, each result recorded as a
 * TransferFailure. Arrivals and removals of the configured product come either from a libusb
 * hotplug callback or from Rescan comparing present units with the last list. Both only queue a
 * flag in m_pending under m_pendingLock, and Deliver later hands the queue to the handler in
 * order, outside the lock. The context lives from construction to destruction.
 */
#include "platform/libusb_port.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/ui_text.h"

namespace {

constexpr int kInterface = 0;
constexpr std::uint8_t kVendorIn = 0xC0;  // device to host, vendor, recipient device

// Maps an open or claim error to the reason LastOpenFailure reports; any code not listed becomes
// Other.
CLibusbPort::OpenFailure FailureOf(int libusbError) {
  switch (libusbError) {
    case LIBUSB_ERROR_ACCESS: return CLibusbPort::OpenFailure::Permission;
    case LIBUSB_ERROR_BUSY: return CLibusbPort::OpenFailure::Busy;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return CLibusbPort::OpenFailure::Gone;
    default: return CLibusbPort::OpenFailure::Other;
  }
}

}  // namespace

CLibusbPort::CLibusbPort() : CLibusbPort(Options{}) {}

CLibusbPort::CLibusbPort(const Options& options) : m_options(options) {
  // A null context makes every later call find no device and do nothing.
  if (libusb_init(&m_context) != LIBUSB_SUCCESS) {
    m_context = nullptr;
    return;
  }
  if (m_options.useHotplug && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
    // Registration is filtered to the configured vendor and product, so other devices of the
    // vendor raise no event.
    const int rc = libusb_hotplug_register_callback(
        m_context,
        static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                          LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        static_cast<libusb_hotplug_flag>(0), m_options.vendorId, m_options.productId,
        LIBUSB_HOTPLUG_MATCH_ANY, &CLibusbPort::HotplugCallback, this, &m_hotplugHandle);
    m_hotplugRegistered = rc == LIBUSB_SUCCESS;
  }
  // Without hotplug, the units present at start are recorded here so the first Rescan reports only
  // changes, not what was already plugged in.
  if (!m_hotplugRegistered) m_lastPresent = PresentUnits();
}

CLibusbPort::~CLibusbPort() {
  // Close runs first so the interface is released and the handle closed before libusb_exit.
  Close();
  if (m_context == nullptr) return;
  if (m_hotplugRegistered) libusb_hotplug_deregister_callback(m_context, m_hotplugHandle);
  libusb_exit(m_context);
}

// Candidates in a stable order (bus, then address), so an index names the same device
// from one enumeration to the next.
std::vector<libusb_device*> CLibusbPort::Candidates(libusb_device** list, ssize_t count) const {
  std::vector<libusb_device*> candidates;
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(list[i], &descriptor) == LIBUSB_SUCCESS &&
        descriptor.idVendor == m_options.vendorId)
      candidates.push_back(list[i]);
  }
  // Key is bus << 8 | address: bus 1 address 5 gives 261 and bus 2 address 1 gives 513, so the
  // bus-1 device sorts first whatever its address.
  std::sort(candidates.begin(), candidates.end(), [](libusb_device* a, libusb_device* b) {
    const int keyA = libusb_get_bus_number(a) << 8 | libusb_get_device_address(a);
    const int keyB = libusb_get_bus_number(b) << 8 | libusb_get_device_address(b);
    return keyA < keyB;
  });
  return candidates;
}

bool CLibusbPort::CandidateAt(int index, libusb_device*& found) {
  found = nullptr;
  if (m_context == nullptr || index < 0) return false;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(m_context, &list);
  const std::vector<libusb_device*> candidates = Candidates(list, count);
  if (static_cast<std::size_t>(index) < candidates.size())
    found = libusb_ref_device(candidates[static_cast<std::size_t>(index)]);
  if (list != nullptr) libusb_free_device_list(list, 1);
  return found != nullptr;
}

int CLibusbPort::DeviceCount() {
  if (m_context == nullptr) return 0;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(m_context, &list);
  const int candidates = static_cast<int>(Candidates(list, count).size());
  if (list != nullptr) libusb_free_device_list(list, 1);
  return candidates;
}

bool CLibusbPort::Open(int index) {
  Close();
  m_lastFailure = OpenFailure::None;
  m_failedProductId = 0;
  libusb_device* device = nullptr;
  // An index past the candidates, or a negative one, is reported as Gone.
  if (!CandidateAt(index, device)) {
    m_lastFailure = OpenFailure::Gone;
    return false;
  }
  libusb_device_descriptor descriptor{};
  int rc = libusb_get_device_descriptor(device, &descriptor);
  if (rc == LIBUSB_SUCCESS) rc = libusb_open(device, &m_handle);
  if (rc != LIBUSB_SUCCESS) {
    m_handle = nullptr;
    m_lastFailure = FailureOf(rc);
    // When the descriptor read itself failed, the descriptor stays zeroed and this records 0.
    m_failedProductId = descriptor.idProduct;
    libusb_unref_device(device);
    return false;
  }
  rc = libusb_claim_interface(m_handle, kInterface);
  if (rc != LIBUSB_SUCCESS) {
    m_lastFailure = FailureOf(rc);
    m_failedProductId = descriptor.idProduct;
    libusb_close(m_handle);
    m_handle = nullptr;
    libusb_unref_device(device);
    return false;
  }
  m_claimed = true;
  m_vendorId = descriptor.idVendor;
  m_productId = descriptor.idProduct;

  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) == LIBUSB_SUCCESS) {
    for (int i = 0; i < config->bNumInterfaces; ++i) {
      const libusb_interface& interface = config->interface[i];
      if (interface.num_altsetting < 1) continue;
      const libusb_interface_descriptor& setting = interface.altsetting[0];
      if (setting.bInterfaceNumber != kInterface) continue;
      // Only alternate setting 0 of interface 0 is listed, and at most 32 endpoints fit;
      // bmAttributes & 3 keeps the transfer type (2 bulk, 3 interrupt).
      for (int e = 0; e < setting.bNumEndpoints && m_endpointCount < m_endpoints.size(); ++e)
        m_endpoints[m_endpointCount++] = {setting.endpoint[e].bEndpointAddress,
                                          static_cast<std::uint8_t>(setting.endpoint[e].bmAttributes & 3)};
    }
    libusb_free_config_descriptor(config);
  }
  libusb_unref_device(device);
  return true;
}

void CLibusbPort::Close() {
  if (m_handle != nullptr) {
    if (m_claimed) libusb_release_interface(m_handle, kInterface);
    libusb_close(m_handle);
  }
  // Ids and the endpoint count are cleared even when nothing was open, so a failed Open never
  // shows the previous device.
  m_handle = nullptr;
  m_claimed = false;
  m_vendorId = 0;
  m_productId = 0;
  m_endpointCount = 0;
}

std::span<const UsbEndpointInfo> CLibusbPort::Endpoints() const {
  return {m_endpoints.data(), m_endpointCount};
}

void CLibusbPort::NoteTransfer(int rc) {
  // A non-negative rc is a byte count from a completed transfer and counts as success.
  switch (rc >= 0 ? LIBUSB_SUCCESS : rc) {
    case LIBUSB_SUCCESS: m_lastTransferFailure = TransferFailure::None; break;
    case LIBUSB_ERROR_TIMEOUT: m_lastTransferFailure = TransferFailure::Timeout; break;
    case LIBUSB_ERROR_NO_DEVICE: m_lastTransferFailure = TransferFailure::Gone; break;
    case LIBUSB_ERROR_PIPE: m_lastTransferFailure = TransferFailure::Stall; break;
    default: m_lastTransferFailure = TransferFailure::Other; break;
  }
}

// The reply is zeroed first, so any failure leaves it at 0, 0.
bool CLibusbPort::VendorRequest(std::uint8_t code, std::uint8_t reply[2]) {
  reply[0] = reply[1] = 0;
  if (m_handle == nullptr) return false;
  const int rc = libusb_control_transfer(m_handle, kVendorIn, code, 0, 0, reply, 2,
                                         m_options.timeoutMs);
  NoteTransfer(rc);
  return rc == 2;  // a short acknowledge is no acknowledge
}

bool CLibusbPort::BulkWrite(std::uint8_t endpoint, const std::uint8_t* data, std::size_t length) {
  // libusb takes an int length, and only an OUT endpoint (direction bit clear) is accepted.
  if (m_handle == nullptr || length > INT_MAX || (endpoint & LIBUSB_ENDPOINT_IN) != 0) return false;
  int moved = 0;
  // libusb does not write through the buffer of an OUT transfer.
  const int rc = libusb_bulk_transfer(m_handle, endpoint, const_cast<std::uint8_t*>(data),
                                      static_cast<int>(length), &moved, m_options.timeoutMs);
  NoteTransfer(rc);
  // A partial write, such as one cut by the time-out, returns false.
  return rc == LIBUSB_SUCCESS && static_cast<std::size_t>(moved) == length;
}

bool CLibusbPort::BulkRead(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                           std::size_t& received) {
  received = 0;
  if (m_handle == nullptr || length > INT_MAX || (endpoint & LIBUSB_ENDPOINT_IN) == 0) return false;
  int moved = 0;
  const int rc = libusb_bulk_transfer(m_handle, endpoint, data, static_cast<int>(length), &moved,
                                      m_options.timeoutMs);
  NoteTransfer(rc);
  // Bytes that arrived before a time-out are still reported in received, though the call returns
  // false; a short read that completed returns true.
  received = moved > 0 ? static_cast<std::size_t>(moved) : 0;
  return rc == LIBUSB_SUCCESS;
}

void CLibusbPort::ResetPipe(std::uint8_t endpoint) {
  // Transfers are synchronous and cancelled by libusb on time-out, so nothing is
  // outstanding here; what is left is clearing the endpoint's halt.
  if (m_handle != nullptr) libusb_clear_halt(m_handle, endpoint);
}

std::vector<int> CLibusbPort::EventFds() const {
  std::vector<int> fds;
  if (m_context == nullptr) return fds;
  const libusb_pollfd** list = libusb_get_pollfds(m_context);
  if (list == nullptr) return fds;
  // Device descriptors (POLLOUT) only matter inside a transfer, which handles them itself.
  for (const libusb_pollfd** p = list; *p != nullptr; ++p)
    if (((*p)->events & POLLIN) != 0) fds.push_back((*p)->fd);
  libusb_free_pollfds(list);
  return fds;
}

// May run inside a transfer on another thread, so it only queues the event and wakes the owner;
// the handler is never called from here.
int LIBUSB_CALL CLibusbPort::HotplugCallback(libusb_context*, libusb_device*,
                                             libusb_hotplug_event event, void* self) {
  auto* port = static_cast<CLibusbPort*>(self);
  {
    std::lock_guard<std::mutex> lock(port->m_pendingLock);
    port->m_pending.push_back(event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
  }
  if (port->m_wake) port->m_wake();
  return 0;  // stay registered
}

void CLibusbPort::HandleEvents() {
  if (m_context == nullptr) return;
  timeval now{0, 0};
  // A zero time-out lets libusb process what is pending without blocking the UI thread.
  libusb_handle_events_timeout_completed(m_context, &now, nullptr);
  Deliver();
}

std::vector<std::uint32_t> CLibusbPort::PresentUnits() {
  std::vector<std::uint32_t> present;
  if (m_context == nullptr) return present;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(m_context, &list);
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS) continue;
    // Unlike Candidates, this needs the product too; the list is sorted so Rescan can use
    // binary_search on both sides.
    if (descriptor.idVendor == m_options.vendorId && descriptor.idProduct == m_options.productId)
      present.push_back(static_cast<std::uint32_t>(libusb_get_bus_number(list[i])) << 8 |
                        libusb_get_device_address(list[i]));
  }
  if (list != nullptr) libusb_free_device_list(list, 1);
  std::sort(present.begin(), present.end());
  return present;
}

void CLibusbPort::Rescan() {
  std::vector<std::uint32_t> present = PresentUnits();
  std::unique_lock<std::mutex> lock(m_pendingLock);
  // Removals are queued before arrivals: last {0x105} and now {0x203} queue a removal, then an
  // arrival.
  for (std::uint32_t unit : m_lastPresent)
    if (!std::binary_search(present.begin(), present.end(), unit)) m_pending.push_back(false);
  for (std::uint32_t unit : present)
    if (!std::binary_search(m_lastPresent.begin(), m_lastPresent.end(), unit))
      m_pending.push_back(true);
  m_lastPresent = std::move(present);
  // Unlocked before Deliver, which takes the lock once per item itself.
  lock.unlock();
  Deliver();
}

void CLibusbPort::Deliver() {
  // A nested call returns at once; events it would have taken stay queued and the outer loop still
  // delivers them.
  if (m_delivering) return;  // a handler that itself handles events must not recurse
  m_delivering = true;
  for (;;) {
    bool arrived = false;
    {
      std::lock_guard<std::mutex> lock(m_pendingLock);
      if (m_pending.empty()) break;
      arrived = m_pending.front();
      m_pending.erase(m_pending.begin());
    }
    // The handler runs without the lock held, so a callback that queues more news meanwhile cannot
    // deadlock.
    if (m_handler) m_handler(arrived);
  }
  m_delivering = false;
}

std::string UsbPermissionMessage() {
  return UiText("LibusbPort",
                "USB 機器 (1f1f:1ff1) を開く権限がありません。\n\n"
                "res/udev/70-karvo-unit.rules を /etc/udev/rules.d/ にコピーし、\n"
                "「sudo udevadm control --reload-rules && sudo udevadm trigger」を実行してから、"
                "機器を接続し直してください。");
}
