#pragma once
// Values a record header can hold but no run can have. The reader goes on as it
// always has (a start depth it cannot use reads as 0 m or is clamped; dates are
// shown as they stand); `vorlx check` warns, one line each.
#include <string>
#include <vector>

#include "record/vorl_header.h"

// A start depth that is not a finite number or lies beyond what a depth in
// micrometres can hold, an impossible run date or time, more records than a
// reader takes. Each text without the file name.
std::vector<std::string> VorlHeaderWarnings(const CVorlHeader& header);
