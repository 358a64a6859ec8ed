/*
 * Emulates a USB device for libusb's real Linux path by answering, from a umockdev ioctl handler,
 * the usbfs requests made on a device node that is really a FIFO. AddDevice builds the sysfs
 * description and the node, then announces the device; each SUBMITURB is handed at once to the
 * device's IUnitSide, and the URB moves to `finished` if the unit answered or to `pending` if not.
 * The FIFO's fill level is what poll sees: full means nothing to reap, drained means writable. A
 * URB leaves `pending` only by DISCARDURB or Unplug, and leaves `finished` only by REAPURB. Every
 * Device field that the handler thread touches is guarded by m_mutex, and m_changed is signalled
 * whenever `pending` may have grown or shrunk.
 */
#include "usbfs_router.h"

// <linux/ioctl.h> must come first for C++.
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Device, configuration, interface (vendor class) and the unit's six bulk endpoints.
std::string DescriptorsHex(std::uint16_t vendorId, std::uint16_t productId) {
  const std::uint8_t endpoints[] = {0x01, 0x81, 0x86, 0x88, 0x02, 0x04};
  std::vector<std::uint8_t> bytes = {
      18, 1, 0x00, 0x02, 0, 0, 0, 64,
      static_cast<std::uint8_t>(vendorId & 0xFF), static_cast<std::uint8_t>(vendorId >> 8),
      static_cast<std::uint8_t>(productId & 0xFF), static_cast<std::uint8_t>(productId >> 8),
      0x00, 0x01, 0, 0, 0, 1};
  // Configuration total length: two 9-byte descriptors plus one 7-byte descriptor per endpoint, so
  // 9 + 9 + 7 * 6 = 60 with the six endpoints above, stored little-endian in the next two bytes.
  const std::uint16_t total = 9 + 9 + 7 * sizeof endpoints;
  const std::uint8_t config[] = {9, 2, static_cast<std::uint8_t>(total & 0xFF),
                                 static_cast<std::uint8_t>(total >> 8), 1, 1, 0, 0x80, 50};
  const std::uint8_t interface[] = {9, 4, 0, 0, sizeof endpoints, 0xFF, 0, 0, 0};
  bytes.insert(bytes.end(), std::begin(config), std::end(config));
  bytes.insert(bytes.end(), std::begin(interface), std::end(interface));
  for (std::uint8_t address : endpoints) {
    const std::uint8_t endpoint[] = {7, 5, address, 2, 0x00, 0x02, 0};
    bytes.insert(bytes.end(), std::begin(endpoint), std::end(endpoint));
  }
  // umockdev takes the descriptors as two lowercase hex digits per byte.
  std::string hex;
  char two[3];
  for (std::uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

}  // namespace

CUmockdevBed::CUmockdevBed() {
  m_bed = umockdev_testbed_new();
  if (m_bed == nullptr) throw std::runtime_error("umockdev test bed");
  // The root folder returned here is freed at once, so m_root keeps its own copy; every real path
  // is m_root followed by the path the host sees.
  gchar* root = umockdev_testbed_get_root_dir(m_bed);
  m_root = root;
  g_free(root);
}

CUmockdevBed::~CUmockdevBed() {
  // Every URB still held, answered or not, owns one reference to its ioctl data, which is dropped
  // here; the device's end of the node is closed too.
  for (auto& device : m_devices) {
    for (Urb& urb : device->pending) umockdev_ioctl_data_unref(urb.data);
    for (Urb& urb : device->finished) umockdev_ioctl_data_unref(urb.data);
    if (device->fifo >= 0) close(device->fifo);
  }
  g_clear_object(&m_bed);  // stops the handlers' thread
  // Handlers are released only after the bed is gone, so the handlers' thread no longer holds
  // them.
  for (auto& device : m_devices) g_clear_object(&device->handler);
}

void CUmockdevBed::ShareWithEveryone() {
  // Only folders and sockets are opened up; the device nodes are FIFOs and keep whatever mode the
  // test gave them.
  const std::string command = "find '" + m_root + "' -type d -exec chmod 0755 {} + ; find '" +
                              m_root + "' -type s -exec chmod 0666 {} +";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("chmod test bed");
}

std::string CUmockdevBed::DevicePath(int device) const {
  char path[64];
  std::snprintf(path, sizeof path, "/dev/bus/usb/001/%03d", device);
  return path;
}

int CUmockdevBed::AddDevice(IUnitSide& unit, std::uint16_t vendorId, std::uint16_t productId) {
  // Each device lives in its own heap block, so the Device* passed to the signal handler and the
  // `added` reference stay valid when m_devices grows.
  auto device = std::make_unique<Device>();
  device->bed = this;
  device->unit = &unit;
  // Numbers follow insertion order, starting at 1, and match the devnum in the sysfs description
  // below.
  device->number = static_cast<int>(m_devices.size()) + 1;
  device->sysPath = "/sys/devices/usb" + std::to_string(device->number);
  device->handler = umockdev_ioctl_base_new();
  g_signal_connect(device->handler, "handle-ioctl", G_CALLBACK(&CUmockdevBed::HandleIoctl),
                   device.get());
  const std::string node = DevicePath(device->number);
  if (!umockdev_testbed_attach_ioctl(m_bed, node.c_str(), device->handler, nullptr))
    throw std::runtime_error("umockdev attach_ioctl");

  char number[8];
  std::snprintf(number, sizeof number, "%03d", device->number);
  const std::string description =
      "P: /devices/usb" + std::to_string(device->number) + "\n"
      "N: bus/usb/001/" + number + "\n"
      "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DRIVER=usb\n"
      "E: BUSNUM=001\nE: DEVNUM=" + number + "\n"
      "E: DEVNAME=" + node + "\n"
      "A: busnum=1\\n\nA: devnum=" + std::to_string(device->number) + "\\n\n"
      "A: speed=480\\n\nA: bConfigurationValue=1\\n\n"
      "H: descriptors=" + DescriptorsHex(vendorId, productId) + "\n";

  // The node must be in place before the "add" event, so that the host can open
  // it at once; a full FIFO stands in for usbfs's "nothing to reap" (no POLLOUT).
  {
    // m_devices is appended under the mutex because LogOf, Unplug and WaitForPendingTransfer
    // search it under that same lock.
    std::lock_guard lock(m_mutex);
    m_devices.push_back(std::move(device));
  }
  Device& added = *m_devices.back();
  const std::string real = m_root + node;
  const std::string dir = real.substr(0, real.rfind('/'));
  g_mkdir_with_parents(dir.c_str(), 0755);
  // Removes whatever is already at the path so that mkfifo can create the node there.
  unlink(real.c_str());
  if (mkfifo(real.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + real);
  // O_RDWR keeps the open from waiting for a reader, and O_NONBLOCK makes FillFifo's writes fail
  // when the FIFO is full instead of blocking.
  added.fifo = open(real.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (added.fifo < 0) throw std::runtime_error("open " + real);
  // The FIFO starts full, so the host sees nothing to reap until an URB is answered.
  FillFifo(added);

  GError* error = nullptr;
  // The add event goes out only now, after the node exists, as the comment above requires.
  if (!umockdev_testbed_add_from_string(m_bed, description.c_str(), &error)) {
    std::string message = error != nullptr ? error->message : "?";
    g_clear_error(&error);
    throw std::runtime_error("umockdev add: " + message);
  }
  return added.number;
}

void CUmockdevBed::FillFifo(Device& device) {
  static const char block[4096] = {};
  // A 4096-byte write is all-or-nothing, so it stops with up to 4095 bytes of space left;
  // single-byte writes then take that remainder, leaving the FIFO completely full.
  while (write(device.fifo, block, sizeof block) > 0) {}
  while (write(device.fifo, block, 1) > 0) {}
}

void CUmockdevBed::DrainFifo(Device& device) {
  char block[4096];
  while (read(device.fifo, block, sizeof block) > 0) {}
}

CUmockdevBed::Device* CUmockdevBed::Find(int number) {
  for (auto& device : m_devices)
    if (device->number == number) return device.get();
  // Any number that AddDevice never returned throws instead of returning null.
  throw std::runtime_error("no such device");
}

void CUmockdevBed::Unplug(int number) {
  std::string sysPath;
  {
    std::lock_guard lock(m_mutex);
    Device& device = *Find(number);
    device.connected = false;
    // In-flight URBs end with -ESHUTDOWN and become reapable, and draining makes the node poll
    // writable so the host goes on to reap them.
    for (Urb& urb : device.pending) {
      urb.status = -ESHUTDOWN;
      device.finished.push_back(urb);
    }
    device.pending.clear();
    DrainFifo(device);
    // The sysfs path is copied so that it can still be used after the lock is released.
    sysPath = device.sysPath;
  }
  m_changed.notify_all();
  umockdev_testbed_uevent(m_bed, sysPath.c_str(), "remove");
  umockdev_testbed_remove_device(m_bed, sysPath.c_str());
}

CUmockdevBed::Log CUmockdevBed::LogOf(int number) {
  std::lock_guard lock(m_mutex);
  return Find(number)->log;
}

void CUmockdevBed::WaitForPendingTransfer(int number, std::uint8_t endpoint) {
  std::unique_lock lock(m_mutex);
  Device& device = *Find(number);
  // Woken by m_changed, which SUBMITURB and Unplug signal; the predicate checks `pending` only, so
  // a transfer that was answered at once never satisfies it.
  m_changed.wait(lock, [&] {
    for (const Urb& urb : device.pending)
      if (urb.endpoint == endpoint) return true;
    return false;
  });
}

int CUmockdevBed::HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, Device* device) {
  // Every branch of Ioctl returns true, so each request is reported as handled here and the answer
  // always comes from this file.
  return device->bed->Ioctl(*device, client) ? TRUE : FALSE;
}

void CUmockdevBed::Finish(Device& device, Urb urb) {
  device.finished.push_back(urb);
  DrainFifo(device);  // the node now polls writable: something to reap
}

bool CUmockdevBed::Ioctl(Device& device, UMockdevIoctlClient* client) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
  // The whole switch runs under the mutex, because test threads read `log` and `pending` while
  // this runs on the handler thread.
  std::unique_lock lock(m_mutex);

  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      // Resolving maps the caller's 4-byte capability word so that the memcpy below writes into
      // the host's memory.
      UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), nullptr);
      // A host controller with scatter-gather (as xHCI): a bulk transfer of any
      // length reaches the device as one URB, which is one unit-side call.
      const std::uint32_t value = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                  USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                                  USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
      std::memcpy(caps->data, &value, sizeof value);
      umockdev_ioctl_client_complete(client, 0, 0);
      umockdev_ioctl_data_unref(caps);
      return true;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
      if (!device.connected) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
      }
      (request == USBDEVFS_CLAIMINTERFACE ? device.log.claims : device.log.releases)++;
      umockdev_ioctl_client_complete(client, 0, 0);
      return true;
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP: {
      if (!device.connected) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
      }
      // Both requests carry the endpoint address as an unsigned int; both reset the unit's pipe
      // and are logged alike as clearHalts.
      UMockdevIoctlData* ep = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
      unsigned int endpoint = 0;
      std::memcpy(&endpoint, ep->data, sizeof endpoint);
      umockdev_ioctl_data_unref(ep);
      device.unit->ResetPipe(static_cast<std::uint8_t>(endpoint));
      device.log.clearHalts++;
      device.log.clearedEndpoints.push_back(static_cast<std::uint8_t>(endpoint));
      umockdev_ioctl_client_complete(client, 0, 0);
      return true;
    }
    case USBDEVFS_GETDRIVER:
      umockdev_ioctl_client_complete(client, -1, ENODATA);  // no kernel driver bound
      return true;
    case USBDEVFS_SUBMITURB: {
      if (!device.connected) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return true;
      }
      UMockdevIoctlData* urbData =
          umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
      auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
      // A negative buffer_length is treated as an empty buffer.
      const std::size_t length = urb->buffer_length > 0 ? urb->buffer_length : 0;
      // The URB's buffer field is a pointer into the host's memory; resolving it at that offset
      // gives a local copy of `length` bytes that is written back when the ioctl completes.
      UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
          urbData, offsetof(usbdevfs_urb, buffer), length, nullptr);
      auto* bytes = buffer->data;
      umockdev_ioctl_data_unref(buffer);  // stays alive as a child of urbData
      device.log.submitted++;
      device.log.urbLengths.push_back(length);

      Urb held{urbData, urb->endpoint, 0};
      bool answered = false;
      // actual_length starts at zero so that a stall or an unanswered transfer reports no data.
      urb->actual_length = 0;
      if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
        // Only the unit's vendor read (C0 xx 0000 0000 0200) exists; anything else stalls.
        const bool vendorRead = length >= 10 && bytes[0] == 0xC0 && bytes[2] == 0 &&
                                bytes[3] == 0 && bytes[4] == 0 && bytes[5] == 0 &&
                                bytes[6] == 2 && bytes[7] == 0;
        std::uint8_t reply[2] = {0, 0};
        if (vendorRead && device.unit->Control(bytes[1], reply)) {
          // The reply goes after the 8-byte setup packet at the start of the buffer; the check of
          // length >= 10 above guarantees room for its 2 bytes.
          std::memcpy(bytes + 8, reply, 2);
          urb->actual_length = 2;
        } else {
          held.status = -EPIPE;
        }
        answered = true;
      } else if (urb->type == USBDEVFS_URB_TYPE_BULK) {
        // Bit 0x80 of the address marks an IN endpoint, for example 0x81, 0x86 and 0x88 among the
        // six in the descriptors.
        if ((urb->endpoint & 0x80) != 0) {
          std::size_t received = 0;
          answered = device.unit->BulkIn(urb->endpoint, bytes, length, received);
          // The count is clamped to the buffer, so a unit that reports more than `length` bytes
          // still yields at most `length`.
          urb->actual_length = static_cast<int>(received > length ? length : received);
        } else {
          answered = device.unit->BulkOut(urb->endpoint, bytes, length);
          // A short write is reported through actual_length while the URB still succeeds; an
          // unanswered OUT reports 0 bytes.
          const std::size_t taken = answered ? device.unit->LastOutAccepted(length) : 0;
          urb->actual_length = static_cast<int>(taken > length ? length : taken);
        }
      } else {
        held.status = -EINVAL;
        answered = true;
      }
      urb->status = held.status;
      if (answered)
        Finish(device, held);
      else
        device.pending.push_back(held);  // ends only by the host's discard or an unplug
      // The submit ioctl itself always succeeds; success or failure of the transfer reaches the
      // host only through the status it reads when the URB is reaped.
      umockdev_ioctl_client_complete(client, 0, 0);
      // The lock is released before notifying so that a woken WaitForPendingTransfer can take the
      // mutex at once.
      lock.unlock();
      m_changed.notify_all();
      return true;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
      // Both reap variants answer at once, so the blocking one never waits here. An empty queue
      // refills the FIFO, making the node stop polling writable, and reports EAGAIN, or ENODEV
      // once the device has been unplugged.
      if (device.finished.empty()) {
        FillFifo(device);
        umockdev_ioctl_client_complete(client, -1, device.connected ? EAGAIN : ENODEV);
        return true;
      }
      // URBs are reaped in the order in which they finished.
      Urb done = device.finished.front();
      device.finished.pop_front();
      auto* urb = reinterpret_cast<usbdevfs_urb*>(done.data->data);
      urb->status = done.status;
      UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
      // The host gets back the address of its own URB, because set_ptr writes the client-side
      // address of done.data into the caller's pointer slot.
      umockdev_ioctl_data_set_ptr(slot, 0, done.data);
      umockdev_ioctl_client_complete(client, 0, 0);
      umockdev_ioctl_data_unref(slot);
      // Drops the reference taken when the URB was held; after this reap the device no longer
      // holds it.
      umockdev_ioctl_data_unref(done.data);
      return true;
    }
    case USBDEVFS_DISCARDURB: {
      void* address = nullptr;
      std::memcpy(&address, arg->data, sizeof address);
      for (auto it = device.pending.begin(); it != device.pending.end(); ++it) {
        // The argument holds the host's URB address, which is matched against the client address
        // of each pending URB; URBs that were already answered are not in `pending` and get EINVAL
        // below.
        if (it->data->client_addr != reinterpret_cast<gulong>(address)) continue;
        Urb discarded = *it;
        device.pending.erase(it);
        // A discarded URB is reapable with -ENOENT and no data, as usbfs reports a cancelled
        // transfer.
        discarded.status = -ENOENT;
        reinterpret_cast<usbdevfs_urb*>(discarded.data->data)->actual_length = 0;
        device.log.discarded++;
        Finish(device, discarded);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
      }
      umockdev_ioctl_client_complete(client, -1, EINVAL);
      return true;
    }
    default:
      // Any other usbfs request fails as unsupported.
      umockdev_ioctl_client_complete(client, -1, ENOTTY);
      return true;
  }
}
