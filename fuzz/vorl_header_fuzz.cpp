// Header parsing with arbitrary bytes: version detection, every field parse,
// the derived values, and building the parsed header again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "record/vorl_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VorlHeaderBlock block{};
  std::memcpy(block.data(), data, size < block.size() ? size : block.size());
  // The bytes after the header only pick the file size.
  std::int64_t fileSize = 512;
  if (size > block.size()) {
    for (std::size_t i = block.size(); i < size && i < block.size() + 8; ++i)
      fileSize = (fileSize << 8) ^ data[i];
  }
  CVorlHeader header;
  if (header.Parse(block, fileSize).Ok()) {
    CVorlHeader copy(header);
    copy.Build();
    CVorlHeader again;
    again.Parse(copy.RawBlock(), fileSize);
  }
  return 0;
}
