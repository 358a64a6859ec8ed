// Picking a record file made of arbitrary bytes, as `vorlx picks` and the run's end do:
// any header the reader takes, any pixels, any length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picking/record_picks.h"
#include "record/vorl_file.h"

#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzInputAsFile(data, size);
  if (path.empty()) return 0;
  CVorlFile file;
  if (!file.Open(path) || file.RecordSize() <= 0 || file.RecordSize() >= (1 << 20)) return 0;
  std::vector<SPlanePick> picks;
  std::string reason;
  if (PickRecordFile(file, picks, reason)) (void)RecordPicksJson(path);
  return 0;
}
