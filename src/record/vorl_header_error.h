#pragma once
// Why a record header cannot be used, and the field that decided it.
#include <cstdint>
#include <string>

#include "record/vorl_header_field.h"

enum class EVorlHeaderFault : std::uint8_t {
  None,
  NotRecognised,   // no known format version
  ZeroStep,        // the line step works out to 0 or less: no depth can be computed
  RecordTooShort,  // a record could not hold its 4-byte depth tag
};

struct VorlHeaderError {
  EVorlHeaderFault fault = EVorlHeaderFault::None;
  EVorlField field = EVorlField::ModelName;
  std::string found;       // the field as stored, trimmed, control bytes as \xNN
  std::int64_t value = 0;  // the step (0.01 mm) or the record size (bytes) it gives

  bool Ok() const { return fault == EVorlHeaderFault::None; }
  // One line: what is wrong, the field, what it holds and where it lies.
  std::string Text() const;

  static VorlHeaderError For(EVorlHeaderFault fault, EVorlField field, const VorlHeaderBlock& block,
                             std::int64_t value = 0);
};
