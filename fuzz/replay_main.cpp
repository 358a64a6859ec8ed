// One-file reproducer of a fuzz target, for builds without libFuzzer: feeds
// each file named on the command line (each file of a folder named there, in
// name order) to the target once, each in a buffer of exactly its size so
// that a sanitizer sees a read past the input. A crash or an abort fails the
// run; so does a file that cannot be read, or no file at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Replay(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    std::cerr << path.string() << ": cannot be read\n";
    return false;
  }
  const std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), input.get());
  LLVMFuzzerTestOneInput(input.get(), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg = argv[i];
    std::error_code error;
    if (std::filesystem::is_directory(arg, error)) {
      std::vector<std::filesystem::path> inside;
      for (const auto& entry : std::filesystem::directory_iterator(arg, error))
        if (entry.is_regular_file()) inside.push_back(entry.path());
      if (error) {
        std::cerr << arg.string() << ": " << error.message() << "\n";
        return 1;
      }
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << "usage: " << (argc > 0 ? argv[0] : "replay") << " FILE|FOLDER...  (no input file found)\n";
    return 1;
  }
  for (const auto& file : files)
    if (!Replay(file)) return 1;
  std::cout << files.size() << " inputs replayed\n";
  return 0;
}
