#pragma once
// The record folder dialogues on screen: message boxes titled "info" and the
// system folder picker, owned by `owner` (the measurement view).
#include "record/folder_dialogs.h"

class QWidget;

class CFolderDialogsQt final : public IFolderDialogs {
 public:
  explicit CFolderDialogsQt(QWidget* owner) : m_owner(owner) {}
  void ShowInfo(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::optional<std::string> PickFolder(const std::string& current) override;

 private:
  QWidget* m_owner;
};
