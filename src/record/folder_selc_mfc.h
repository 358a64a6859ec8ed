#pragma once
// The system folder picker, opened at a given folder.
#include <string>

class QWidget;

class CFolderSelcMfc {
 public:
  enum Result { kChosen = 1, kCancelled = 2 };

  CFolderSelcMfc() = default;
  virtual ~CFolderSelcMfc() = default;

  // Shows the picker at `current` (a trailing '/' is dropped). kCancelled
  // also when there is no owner window.
  int Pick(QWidget* owner, const std::string& current);
  const std::string& InitialFolder() const { return m_initial; }
  const std::string& ChosenFolder() const { return m_chosen; }  // ends with '/'

 private:
  std::string m_initial;
  std::string m_chosen;
};
