#pragma once
// Command numbers the device link posts. They are the application's command
// numbers; kept here so the core needs nothing from the app layer.
#include <cstdint>

namespace link_commands {
constexpr std::uint32_t kUpdUsbDevice = 32772;  // ID_APM_UPD_USBDEVICE, to the main frame
constexpr std::uint32_t kFinInitUnit = 32774;   // ID_APM_FIN_INIT_UNIT, to the main frame
constexpr std::uint32_t kUpdCapture = 32775;    // ID_APM_UPD_CAPTURE, to the frame receiver
}  // namespace link_commands
