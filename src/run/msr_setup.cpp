/*
 * Implements the setup decisions that the dialog only shows. The constructor keeps the stored
 * folder only while it still exists. ChooseFolder reopens the picker until it gets a folder on a
 * fixed drive or is cancelled. Accept runs its checks in a fixed order: each text field for its
 * characters and then its length, then the diameter, then the folder. Only when all of them pass
 * does it write into its own copy of the header, so a refused OK leaves Header() as it was.
 */
#include "run/msr_setup.h"

#include "platform/cnv_mbc_uni.h"
#include "platform/drives.h"
#include "record/folder_dialogs.h"
#include "record/record_folder.h"

CMsrSetup::CMsrSetup(const CVorlHeader& header, const std::string& documentFolder)
    : m_header(header), m_diameter(static_cast<int>(header.m_holeDiameterMm)) {
  // An empty or vanished folder leaves m_folder empty, and Accept then refuses with kMsgNoFolder
  // until one is chosen.
  if (!documentFolder.empty() && FolderExists(documentFolder, false)) m_folder = documentFolder;
}

std::string CMsrSetup::FolderLabel() const {
  // A single blank keeps the folder line from collapsing when no folder is set.
  if (m_folder.empty()) return " ";
  // The stored folder ends in '/', so the last character is dropped: "/data/runs/" is shown as "
  // /data/runs".
  return " " + m_folder.substr(0, m_folder.size() - 1);
}

bool CMsrSetup::ChooseFolder(IFolderDialogs& dialogs, const IDriveProbe& drives) {
  std::string start = m_folder;
  for (;;) {
    const std::optional<std::string> picked = dialogs.PickFolder(start);
    if (!picked) return false;
    if (drives.IsFixed(*picked)) {
      m_folder = WithTrailingSlash(*picked);
      return true;
    }
    dialogs.ShowInfo(UiText("CMsrSetup", kMsgInvalidDrive));
    // A refused folder becomes the picker's next starting point, so the user is not sent back to
    // the old folder.
    start = *picked;
  }
}

// Only blanks and tabs are trimmed, and only at the ends. " 66 " gives 66, "6 6" gives -1, "34"
// gives -1 (below the minimum), and "10001" gives -1 as soon as its last digit pushes the value
// over the maximum.
int CMsrSetup::ParseDiameter(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return -1;
  const std::size_t last = text.find_last_not_of(" \t");
  long long value = 0;
  for (std::size_t i = first; i <= last; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > kDiameterMax) return -1;
  }
  return value >= kDiameterMin ? static_cast<int>(value) : -1;
}

std::string CMsrSetup::Accept(const std::string& jobUtf8, const std::string& holeUtf8,
                              const std::string& operatorUtf8, const std::string& diameterText,
                              const std::tm& today) {
  struct SField {
    const std::string& text;
    std::size_t limit;
    const char* tooLong;
    const char* badChars;
    CCnvMbcUni holder;
  };
  SField fields[] = {{jobUtf8, kJobBytes, kMsgJobTooLong, kMsgJobChars, {}},
                     {holeUtf8, kHoleBytes, kMsgHoleTooLong, kMsgHoleChars, {}},
                     {operatorUtf8, kOperatorBytes, kMsgOperatorTooLong, kMsgOperatorChars, {}}};
  // The first failing field wins: a bad character in the job name is reported before any length or
  // diameter problem.
  for (SField& f : fields) {
    if (!f.holder.SetUtf8(f.text)) return f.badChars;
    if (f.holder.MbcLength() > f.limit) return f.tooLong;
  }
  const int diameter = ParseDiameter(diameterText);
  if (diameter < 0) return kMsgDiameter;
  if (m_folder.empty()) return kMsgNoFolder;

  // std::tm counts years from 1900 and months from 0, hence the offsets.
  m_header.m_year = today.tm_year + 1900;
  m_header.m_month = today.tm_mon + 1;
  m_header.m_day = today.tm_mday;
  m_header.m_jobName = fields[0].holder;
  m_header.m_holeNumber = fields[1].holder;
  m_header.m_operatorName = fields[2].holder;
  m_header.m_holeDiameterMm = diameter;
  // Kept beside the header so HoleDiameter() shows the accepted value.
  m_diameter = diameter;
  return {};
}
