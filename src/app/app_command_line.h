#pragma once
// The program's command line: two hidden switches turn on maintenance and
// developer mode. Any other switch starting with "m" or "d" is swallowed
// without a word, so guessing does not reveal the real ones.
#include <cstdint>

#include "app/command_line_info.h"

class CAppCommandLine : public CCommandLineInfo {
 public:
  void ParseParam(std::string_view param, bool isSwitch, bool isLast) override;

  std::int32_t DeveloperFlag() const { return m_developer; }
  std::int32_t MaintenanceFlag() const { return m_maintenance; }

 private:
  std::int32_t m_developer = 0;
  std::int32_t m_maintenance = 0;
};
