#pragma once
// For tests that start the whole program: the start-up record-folder check answers
// by itself (every drive is fixed, the picker gives `folder`) instead of waiting in
// a message box. Handed to the application with Check().
#include <string>

#include "app/karvo_app.h"
#include "platform/drives.h"
#include "record/folder_dialogs.h"

class CAnsweringFolderCheck final : public IFolderDialogs, public IDriveProbe {
 public:
  explicit CAnsweringFolderCheck(std::string folder) : m_folder(std::move(folder)) {}
  CAnsweringFolderCheck(const CAnsweringFolderCheck&) = delete;
  CAnsweringFolderCheck& operator=(const CAnsweringFolderCheck&) = delete;

  SStartupFolderCheck Check() { return {this, this}; }

  void ShowInfo(const std::string&) override { ++messages; }
  bool AskYesNo(const std::string&) override { return false; }
  std::optional<std::string> PickFolder(const std::string&) override { return m_folder; }
  DriveType TypeOf(const std::string&) const override { return DriveType::Fixed; }
  int messages = 0;

 private:
  std::string m_folder;
};
