// Keeps karvo_usb non-empty until the libusb port lands.
namespace { [[maybe_unused]] int usbPlaceholder = 0; }
