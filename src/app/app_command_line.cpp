/*
 * Catches switches starting with m or d, where one exact text each sets a flag and the d one sets
 * both; other such switches are dropped, and the rest go to standard handling.
 */
#include "app/app_command_line.h"

void CAppCommandLine::ParseParam(std::string_view param, bool isSwitch, bool isLast) {
  if (isSwitch && !param.empty() && param.front() == 'm') {
    if (param.substr(1) == "::qwel") m_maintenance = 1;
    return;
  }
  if (isSwitch && !param.empty() && param.front() == 'd') {
    if (param.substr(1) == "bg:up") {
      m_developer = 1;
      m_maintenance = 1;
    }
    return;
  }
  CCommandLineInfo::ParseParam(param, isSwitch, isLast);
}
