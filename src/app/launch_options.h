#pragma once
// Options of the program itself, read before anything needs a display:
// "--help" and "--version" answer on a machine without one, and
// "--lang ja|en" picks the language of the screen and dialogs. They are taken
// out of the argument list before the program's own command line is parsed.
#include <string>
#include <vector>

struct SLaunchOptions {
  bool help = false;
  bool version = false;
  std::string language;  // empty: as the settings say (Japanese by default)
  // "--view [FILE...]": the record viewer instead of the operator screen. Record files named
  // without it (as a file manager starts the program) open the viewer too. The files stay in
  // the program's command line as well.
  bool view = false;
  std::vector<std::string> viewFiles;
};

// Removes the options from args and fills options; false with a message on bad use.
bool TakeLaunchOptions(std::vector<std::string>& args, SLaunchOptions& options, std::string& error);

// The languages the program has texts for; the first one is the default.
const std::vector<std::string>& UiLanguages();

// "usage: karvo ..." with every public option, one line each, ending in a newline.
std::string KarvoUsage();
// "karvo VERSION\n".
std::string KarvoVersionText();
