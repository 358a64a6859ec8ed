#pragma once
// The three dialogues the record folder flows need. The program shows them
// with Qt (CFolderDialogsQt); tests script them.
#include <optional>
#include <string>

class IFolderDialogs {
 public:
  virtual ~IFolderDialogs() = default;
  // A message box titled "info" with an OK button; `text` is UTF-8.
  virtual void ShowInfo(const std::string& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // The folder picker opened at `current`; the chosen folder with a trailing
  // '/', or nothing when the operator cancelled.
  virtual std::optional<std::string> PickFolder(const std::string& current) = 0;
};
