// Opening a record file made of arbitrary bytes, reading its records in bands
// and checking it, as the export and `vorlx check` do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/vorl_check.h"
#include "record/vorl_file.h"

#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = FuzzInputAsFile(data, size);
  if (path.empty()) return 0;

  CVorlFile file;
  if (file.Open(path)) {
    const int size_ = file.RecordSize();
    if (size_ > 0 && size_ < (1 << 20)) {
      std::vector<std::uint8_t> band(static_cast<std::size_t>(size_) * 4);
      for (int first = 0; first < file.UsableLines() && first < 64; first += 4)
        file.ReadRecords(first, 4, band.data());
      int read = 0;
      file.LoadRecords(0, 3, &read);
    }
    (void)file.EndUm();
  }
  CheckVorlFile(path);
  return 0;
}
