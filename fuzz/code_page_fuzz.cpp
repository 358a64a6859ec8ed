// Record-file texts arrive as CP932 bytes from files of unknown origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cnv_mbc_uni.h"
#include "platform/code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  CCnvMbcUni text;
  text.SetMbc(bytes);
  if (text.Mbc() != bytes) std::abort();  // stored bytes are never altered
  if (text.MbcValid() != Utf16FromCp932(bytes).has_value()) std::abort();

  // Whatever text is accepted, both forms must describe the same bytes.
  CCnvMbcUni unicode;
  if (unicode.SetUtf8(bytes)) {
    const auto decoded = Utf16FromCp932(unicode.Mbc());
    if (!decoded || *decoded != unicode.Uni()) std::abort();
  }
  if (auto uni = Utf16FromCp932(bytes); uni && unicode.SetUtf16(*uni)) {
    const auto decoded = Utf16FromCp932(unicode.Mbc());
    if (!decoded || *decoded != unicode.Uni()) std::abort();
  }
  return 0;
}
