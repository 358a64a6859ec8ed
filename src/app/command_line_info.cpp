/*
 * Sorts arguments into switches and plain words and records each in order; the first plain word
 * becomes the file name.
 */
#include "app/command_line_info.h"

bool CCommandLineInfo::IsSwitch(std::string_view arg) {
  if (arg.size() < 2) return false;
  if (arg.front() == '-') return true;
  // A single character is never a switch; "-" always starts one, but "/" only when no other "/"
  // follows.
  return arg.front() == '/' && arg.find('/', 1) == std::string_view::npos;
}

void CCommandLineInfo::Parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  // Null argv entries become empty strings.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
  Parse(args);
}

void CCommandLineInfo::Parse(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool isSwitch = IsSwitch(arg);
    ParseParam(isSwitch ? arg.substr(1) : arg, isSwitch, i + 1 == args.size());
  }
}

void CCommandLineInfo::ParseParam(std::string_view param, bool isSwitch, bool /*isLast*/) {
  m_arguments.push_back(SCmdArg{std::string(param), isSwitch});
  if (!isSwitch && m_fileName.empty()) m_fileName = std::string(param);
}
