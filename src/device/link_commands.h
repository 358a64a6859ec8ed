#pragma once
// Command numbers the device link posts (the application's command numbers).
#include <cstdint>

#include "app/command_ids.h"

namespace link_commands {
constexpr std::uint32_t kUpdUsbDevice = ID_APM_UPD_USBDEVICE;  // to the main frame
constexpr std::uint32_t kFinInitUnit = ID_APM_FIN_INIT_UNIT;   // to the main frame
constexpr std::uint32_t kUpdCapture = ID_APM_UPD_CAPTURE;      // to the frame receiver
}  // namespace link_commands
