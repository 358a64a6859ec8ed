// Writes the broken record files of vorl_broken_files.cpp into the folder
// named on the command line (made when missing), one NAME.vorlx each, for the
// fuzz targets' one-file reproducers to replay.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "vorl_broken_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_broken_vorl_files FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "make_broken_vorl_files: " << folder.string() << ": " << error.message() << "\n";
    return 1;
  }
  int written = 0;
  for (const vorltest::BrokenFile& file : vorltest::BrokenFiles()) {
    const std::filesystem::path path = folder / (std::string(file.name) + ".vorlx");
    if (!vorltest::WriteFile(path, file.bytes)) {
      std::cerr << "make_broken_vorl_files: " << path.string() << ": cannot be written\n";
      return 1;
    }
    ++written;
  }
  std::cout << written << " broken record files in " << folder.string() << "\n";
  return 0;
}
