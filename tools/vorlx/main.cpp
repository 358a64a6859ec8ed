// vorlx: the record-file command-line tool. The subcommands live in cmd_*.cpp.
#include <iostream>

#include "command.h"

int main(int argc, char** argv) {
  const VorlxArgs args(argv + 1, argv + argc);
  const int code = VorlxMain(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
