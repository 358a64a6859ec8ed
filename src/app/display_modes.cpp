/*
 * Lists the resolutions the chosen display output offers, read through the X server's RandR
 * extension over Qt's XCB connection. ReadDisplayModes checks for the extension and at least
 * version 1.3, then fetches the current screen resources of the first screen. It picks an output
 * with ChooseOutput and matches the mode ids that output lists against the resources' mode table.
 * Each failure along the way returns an empty list, and every reply is freed by its Reply holder.
 */
#include "app/display_modes.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace {

// libxcb allocates replies with malloc, so they are released with free rather than delete.
struct SFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, SFree>;

xcb_connection_t* X11Connection() {
  // qGuiApp is null before the application exists, and nativeInterface gives null on a non-X11
  // platform.
  if (qGuiApp == nullptr) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The primary output, else the first connected one that shows a picture, else the first connected one.
xcb_randr_output_t ChooseOutput(xcb_connection_t* c, xcb_window_t root,
                                const xcb_randr_get_screen_resources_current_reply_t* resources) {
  const Reply<xcb_randr_get_output_primary_reply_t> primary(
      xcb_randr_get_output_primary_reply(c, xcb_randr_get_output_primary(c, root), nullptr));
  // XCB_NONE here means no primary output is set.
  if (primary && primary->output != XCB_NONE) return primary->output;
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
  const int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
  xcb_randr_output_t connected = XCB_NONE;
  for (int i = 0; i < count; ++i) {
    const Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
    if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED) continue;
    // An output with a CRTC is showing a picture and is taken at once.
    if (info->crtc != XCB_NONE) return outputs[i];
    // Only the first connected output without a CRTC is kept as the fallback.
    if (connected == XCB_NONE) connected = outputs[i];
  }
  return connected;
}

}  // namespace

std::vector<DisplayMode> ReadDisplayModes() {
  std::vector<DisplayMode> modes;
  xcb_connection_t* c = X11Connection();
  if (c == nullptr) return modes;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
  if (extension == nullptr || !extension->present) return modes;
  // Version 1.3 brings the primary output and the resources without a probe of the outputs.
  const Reply<xcb_randr_query_version_reply_t> version(
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 3), nullptr));
  // A major version above 1 is accepted.
  if (!version || (version->major_version == 1 && version->minor_version < 3)) return modes;
  // Only the first screen of the connection is examined.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return modes;

  const Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
      c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr));
  if (!resources) return modes;
  const xcb_randr_output_t output = ChooseOutput(c, screen->root, resources.get());
  if (output == XCB_NONE) return modes;
  const Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
      c, xcb_randr_get_output_info(c, output, resources->config_timestamp), nullptr));
  if (!info) return modes;

  const xcb_randr_mode_info_t* known = xcb_randr_get_screen_resources_current_modes(resources.get());
  const int knownCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
  const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(info.get());
  const int offeredCount = xcb_randr_get_output_info_modes_length(info.get());
  // Each offered id is looked up in the resources' mode table; ids without an entry are skipped,
  // and the first matching entry ends the search.
  for (int i = 0; i < offeredCount; ++i) {
    for (int k = 0; k < knownCount; ++k) {
      if (known[k].id != offered[i]) continue;
      // Sizes are pixels from the mode info, and every mode read here counts as being on the
      // default output.
      modes.push_back({known[k].width, known[k].height, true});
      break;
    }
  }
  return modes;
}
