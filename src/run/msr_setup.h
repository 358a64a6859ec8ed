#pragma once
// What the measurement setup dialog decides, without the dialog: the folder
// it starts with and its choice, the checks of OK in their order with their
// messages, and the header of the next run it fills. The dialog
// (CMsrSetupDlg) only shows it.
#include <ctime>
#include <string>

#include "platform/ui_text.h"
#include "record/vorl_header.h"

class IFolderDialogs;
class IDriveProbe;

class CMsrSetup {
 public:
  static constexpr std::size_t kJobBytes = 96;
  static constexpr std::size_t kHoleBytes = 32;
  static constexpr std::size_t kOperatorBytes = 10;
  static constexpr int kDiameterMin = 35;
  static constexpr int kDiameterMax = 10000;

  static constexpr const char* kMsgJobTooLong = KARVO_UI_TEXT_NOOP("CMsrSetup", "「 業務名 」が長過ぎます");
  static constexpr const char* kMsgHoleTooLong = KARVO_UI_TEXT_NOOP("CMsrSetup", "「 孔番 」が長過ぎます");
  static constexpr const char* kMsgOperatorTooLong = KARVO_UI_TEXT_NOOP("CMsrSetup", "「 計測者 」が長過ぎます");
  static constexpr const char* kMsgDiameter = KARVO_UI_TEXT_NOOP("CMsrSetup", "「 孔径 」が不正です");
  static constexpr const char* kMsgNoFolder = KARVO_UI_TEXT_NOOP("CMsrSetup", "保存先フォルダーを選択して下さい");
  static constexpr const char* kMsgInvalidDrive = KARVO_UI_TEXT_NOOP("CMsrSetup", "保存先として無効なドライブです。");
  // A text the record file's code page cannot hold is refused, never altered.
  static constexpr const char* kMsgJobChars =
      KARVO_UI_TEXT_NOOP("CMsrSetup", "「 業務名 」に記録できない文字があります");
  static constexpr const char* kMsgHoleChars =
      KARVO_UI_TEXT_NOOP("CMsrSetup", "「 孔番 」に記録できない文字があります");
  static constexpr const char* kMsgOperatorChars =
      KARVO_UI_TEXT_NOOP("CMsrSetup", "「 計測者 」に記録できない文字があります");

  // `header`: the next run's header; `documentFolder`: the stored save folder,
  // dropped when it no longer exists.
  CMsrSetup(const CVorlHeader& header, const std::string& documentFolder);

  const std::string& Folder() const { return m_folder; }
  // " <folder without its trailing '/'>", as the folder line shows it.
  std::string FolderLabel() const;
  int HoleDiameter() const { return m_diameter; }
  // The texts of the header in UTF-8, for the edits.
  std::string JobName() const { return m_header.m_jobName.Utf8(); }
  std::string HoleNumber() const { return m_header.m_holeNumber.Utf8(); }
  std::string OperatorName() const { return m_header.m_operatorName.Utf8(); }

  // The picker at the current folder until a folder on a fixed drive is
  // chosen (true) or the picker is cancelled (false, folder unchanged).
  bool ChooseFolder(IFolderDialogs& dialogs, const IDriveProbe& drives);
  void SetFolder(const std::string& folder) { m_folder = folder; }

  // OK: the first failing check's message, or empty when accepted; then the
  // header holds the texts, the hole diameter and today's date.
  std::string Accept(const std::string& jobUtf8, const std::string& holeUtf8,
                     const std::string& operatorUtf8, const std::string& diameterText,
                     const std::tm& today);
  const CVorlHeader& Header() const { return m_header; }
  // The document must take the folder: on Linux names that differ only in
  // letter case are different folders, so the comparison is exact.
  bool FolderChanged(const std::string& documentFolder) const { return m_folder != documentFolder; }

  // Strict whole number in 35..10000 (surrounding blanks allowed); -1 otherwise.
  static int ParseDiameter(const std::string& text);

 private:
  CVorlHeader m_header;
  std::string m_folder;
  int m_diameter = 0;
};
