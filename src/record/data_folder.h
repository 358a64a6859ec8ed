#pragma once
// The record folder dialogues: the check of the stored folder at start-up and
// the operator's choice of a folder (also used by the measurement setup).
//
// Entry point for the main view, on ID_APM_INICHK_SAVE_FOLDER:
//   CDataFolder check(dialogs, drives, appDir.DocumentsFolder());
//   auto outcome = check.StartupCheck(doc.SaveFolder());
//   Store   -> doc.SetSaveFolder(outcome.folder) and write "Param"/"SaveFolder"
//   Exit    -> quit the application
//   Keep    -> nothing to do
#include <string>

#include "platform/drives.h"
#include "platform/ui_text.h"
#include "record/folder_dialogs.h"

class CDataFolder {
 public:
  struct StartupOutcome {
    enum class Action { Keep, Store, Exit };
    Action action = Action::Keep;
    std::string folder;  // the folder to store, for Store
  };

  // `documentsFolder` (with a trailing '/') is where the default folder goes.
  CDataFolder(IFolderDialogs& dialogs, const IDriveProbe& drives, std::string documentsFolder);
  virtual ~CDataFolder() = default;

  StartupOutcome StartupCheck(const std::string& savedFolder);

  // Lets the operator pick a folder on a fixed drive, starting at `current`;
  // when he declines, the default folder is created and taken. True with the
  // new folder in Folder(), false when no folder could be set.
  bool ChooseFolder(const std::string& current);
  const std::string& Folder() const { return m_folder; }

  // Texts shown by the flows.
  // Shown through UiText("CDataFolder", ...).
  static constexpr const char* kMsgSetFolder = KARVO_UI_TEXT_NOOP("CDataFolder", "「記録ファイル保存先」を設定してください。");
  static constexpr const char* kMsgInvalidFolder = KARVO_UI_TEXT_NOOP("CDataFolder", "無効な「記録ファイル保存先」が設定されています。\n\n");
  static constexpr const char* kMsgFolderNotFound = KARVO_UI_TEXT_NOOP("CDataFolder", "「記録ファイル保存先」が見つかりません。\n\n");
  static constexpr const char* kMsgExit = KARVO_UI_TEXT_NOOP("CDataFolder", "計測プログラムを終了します。");
  static constexpr const char* kMsgInvalidDrive = KARVO_UI_TEXT_NOOP("CDataFolder", "保存先として無効なドライブです。");
  static constexpr const char* kAskSetFolder = KARVO_UI_TEXT_NOOP("CDataFolder", "「記録ファイル保存先」を設定しますか？");
  static std::string DefaultSetMessage(const std::string& folder);  // "保存先に「 %s 」を設定しました。"

 private:
  IFolderDialogs& m_dialogs;
  const IDriveProbe& m_drives;
  std::string m_documentsFolder;
  std::string m_folder;
};
