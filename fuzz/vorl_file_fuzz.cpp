// Opening a record file made of arbitrary bytes, reading its records in bands
// and checking it, as the export and `vorlx check` do.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/vorl_check.h"
#include "record/vorl_file.h"

namespace {

// One in-memory file for the whole run, rewritten for every input.
int MemoryFile() {
  static const int fd = memfd_create("vorl_file_fuzz", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = MemoryFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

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
