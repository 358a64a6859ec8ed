/*
 * Opens Qt's directory dialog at the given folder and keeps the choice with exactly one trailing
 * '/'.
 */
#include "record/folder_selc_mfc.h"

#include <QFile>
#include <QFileDialog>
#include <QWidget>

#include "record/record_folder.h"

int CFolderSelcMfc::Pick(QWidget* owner, const std::string& current) {
  // "/" is kept whole, since stripping it would give "". The chosen folder is cleared first, so a
  // cancel leaves it empty.
  m_initial = current == "/" ? current : WithoutTrailingSlash(current);
  m_chosen.clear();
  if (owner == nullptr) return kCancelled;
  // QFile::decodeName and encodeName convert between Qt strings and the local 8-bit file name
  // encoding.
  const QString chosen = QFileDialog::getExistingDirectory(owner, QString(), QFile::decodeName(m_initial.c_str()));
  if (chosen.isEmpty()) return kCancelled;
  m_chosen = WithTrailingSlash(QFile::encodeName(chosen).toStdString());
  return kChosen;
}
