#include "record/data_folder.h"

#include "record/record_folder.h"

CDataFolder::CDataFolder(IFolderDialogs& dialogs, const IDriveProbe& drives, std::string documentsFolder)
    : m_dialogs(dialogs), m_drives(drives), m_documentsFolder(std::move(documentsFolder)) {}

std::string CDataFolder::DefaultSetMessage(const std::string& folder) {
  return "保存先に「 " + WithoutTrailingSlash(folder) + " 」を設定しました。";
}

CDataFolder::StartupOutcome CDataFolder::StartupCheck(const std::string& savedFolder) {
  StartupOutcome outcome;
  if (savedFolder.empty()) {
    m_dialogs.ShowInfo(kMsgSetFolder);
    if (!ChooseFolder(savedFolder)) {
      outcome.action = StartupOutcome::Action::Exit;
      return outcome;
    }
  } else {
    const bool exists = FolderExists(savedFolder, false);
    if (exists && m_drives.IsFixed(savedFolder)) return outcome;
    m_dialogs.ShowInfo(std::string(exists ? kMsgInvalidFolder : kMsgFolderNotFound) + kMsgSetFolder);
    if (!ChooseFolder(savedFolder)) {
      m_dialogs.ShowInfo(kMsgExit);
      outcome.action = StartupOutcome::Action::Exit;
      return outcome;
    }
  }
  outcome.action = StartupOutcome::Action::Store;
  outcome.folder = m_folder;
  return outcome;
}

bool CDataFolder::ChooseFolder(const std::string& current) {
  std::string start = current;
  for (;;) {
    const std::optional<std::string> picked = m_dialogs.PickFolder(start);
    if (picked) {
      if (!m_drives.IsFixed(*picked)) {
        m_dialogs.ShowInfo(kMsgInvalidDrive);
        start = *picked;
        continue;
      }
      m_folder = WithTrailingSlash(*picked);
      return true;
    }
    if (m_dialogs.AskYesNo(kAskSetFolder)) continue;
    const std::string fallback = DefaultRecordFolder(m_documentsFolder);
    if (m_documentsFolder.empty() || !FolderExists(fallback, true)) return false;
    m_folder = fallback;
    m_dialogs.ShowInfo(DefaultSetMessage(fallback));
    return true;
  }
}
