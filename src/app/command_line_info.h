#pragma once
// Standard command-line handling: every argument is classified as a switch
// ("/x" or "-x", the text kept without its first character) or a file name,
// and handed to the per-argument hook. The base hook keeps file names and
// the switches it does not know, in order, for whoever needs them.
#include <string>
#include <string_view>
#include <vector>

struct SCmdArg {
  std::string text;  // without the leading "/" or "-" for switches
  bool isSwitch = false;
};

class CCommandLineInfo {
 public:
  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;

  // Parses argv[1..argc-1].
  void Parse(int argc, const char* const* argv);
  void Parse(const std::vector<std::string>& args);

  // The per-argument hook; isLast is set for the final argument.
  virtual void ParseParam(std::string_view param, bool isSwitch, bool isLast);

  // The first file name, as the standard handling keeps it.
  const std::string& FileName() const { return m_fileName; }
  // Every argument that reached the standard handling, in order.
  const std::vector<SCmdArg>& Arguments() const { return m_arguments; }

  // A leading "/" marks a switch only when no further "/" follows: on this
  // platform "/home/u/a.vorlx" is an absolute file name, not a switch.
  static bool IsSwitch(std::string_view arg);

 private:
  std::string m_fileName;
  std::vector<SCmdArg> m_arguments;
};
