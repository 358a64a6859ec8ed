/*
 * Implements IFolderDialogs with Qt message boxes titled "info" and parented to m_owner, and hands
 * folder picking to CFolderSelcMfc, turning its result code into an optional.
 */
#include "record/folder_dialogs_qt.h"

#include <QMessageBox>
#include <QString>

#include "record/folder_selc_mfc.h"

void CFolderDialogsQt::ShowInfo(const std::string& text) {
  QMessageBox::information(m_owner, QStringLiteral("info"), QString::fromStdString(text), QMessageBox::Ok);
}

bool CFolderDialogsQt::AskYesNo(const std::string& text) {
  // Any result other than Yes gives false.
  return QMessageBox::question(m_owner, QStringLiteral("info"), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> CFolderDialogsQt::PickFolder(const std::string& current) {
  CFolderSelcMfc picker;
  // The picker's chosen folder already ends with '/', as IFolderDialogs promises.
  if (picker.Pick(m_owner, current) != CFolderSelcMfc::kChosen) return std::nullopt;
  return picker.ChosenFolder();
}
