/*
 * Settles the folder where records are saved. StartupCheck keeps a saved folder that exists on a
 * fixed drive and shows no dialog. Otherwise it explains why and runs ChooseFolder: success sets
 * m_folder and yields Store, and failure yields Exit.
 */
#include "record/data_folder.h"

#include "platform/ui_text.h"
#include "record/record_folder.h"

namespace {
std::string Text(const char* text) { return UiText("CDataFolder", text); }
}  // namespace

CDataFolder::CDataFolder(IFolderDialogs& dialogs, const IDriveProbe& drives, std::string documentsFolder)
    : m_dialogs(dialogs), m_drives(drives), m_documentsFolder(std::move(documentsFolder)) {}

std::string CDataFolder::DefaultSetMessage(const std::string& folder) {
  return WithArg(UiText("CDataFolder", "保存先に「 %1 」を設定しました。"), WithoutTrailingSlash(folder));
}

CDataFolder::StartupOutcome CDataFolder::StartupCheck(const std::string& savedFolder) {
  StartupOutcome outcome;
  if (savedFolder.empty()) {
    m_dialogs.ShowInfo(Text(kMsgSetFolder));
    if (!ChooseFolder(savedFolder)) {
      outcome.action = StartupOutcome::Action::Exit;
      return outcome;
    }
  } else {
    const bool exists = FolderExists(savedFolder, false);
    // The default-constructed outcome is returned here, with no dialog shown.
    if (exists && m_drives.IsFixed(savedFolder)) return outcome;
    m_dialogs.ShowInfo(Text(exists ? kMsgInvalidFolder : kMsgFolderNotFound) + Text(kMsgSetFolder));
    if (!ChooseFolder(savedFolder)) {
      m_dialogs.ShowInfo(Text(kMsgExit));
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
        m_dialogs.ShowInfo(Text(kMsgInvalidDrive));
        // A folder on a non-fixed drive is refused, and the dialog reopens at that folder.
        start = *picked;
        continue;
      }
      m_folder = WithTrailingSlash(*picked);
      return true;
    }
    // When the user cancels and then declines, the default record folder under the documents
    // folder is used. This fails when there is no documents folder or FolderExists rejects it.
    if (m_dialogs.AskYesNo(Text(kAskSetFolder))) continue;
    const std::string fallback = DefaultRecordFolder(m_documentsFolder);
    if (m_documentsFolder.empty() || !FolderExists(fallback, true)) return false;
    m_folder = fallback;
    m_dialogs.ShowInfo(DefaultSetMessage(fallback));
    return true;
  }
}
