/*
 * Turns a header fault into one line of text. For reads the field's bytes from the header block
 * through the layout table. It trims them and escapes them with Shown, so the stored text can be
 * quoted. Text then joins the fault, the field's report name, that text and its byte offset.
 */
#include "record/vorl_header_error.h"

#include <cstdio>

#include "record/field_text.h"

namespace {

// Bytes below 0x20, bytes from 0x7F up, the double quote and the backslash become \xNN, so the
// result can sit between quotes. A newline byte shows as \x0a and a quote as \x22.
std::string Shown(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

const char* WhyNotRecognised(EVorlField field) {
  switch (field) {
    case EVorlField::FormatLetter:
      return "not one of A E N S W";
    case EVorlField::VersionText:
      return "no format version from 330 to 999 for an unlisted model name";
    case EVorlField::ModelName:
      return "not of the family, and the header is not an older one either";
    default:
      return "not laid out as in an older header";
  }
}

}  // namespace

VorlHeaderError VorlHeaderError::For(EVorlHeaderFault fault, EVorlField field, const VorlHeaderBlock& block,
                                     std::int64_t value) {
  const VorlFieldLayout& layout = VorlHeaderField(field);
  return {fault, field, Shown(fieldtext::Trimmed(block.data() + layout.offset, layout.width)), value};
}

std::string VorlHeaderError::Text() const {
  const VorlFieldLayout& layout = VorlHeaderField(field);
  const std::string where =
      std::string(layout.name) + " \"" + found + "\" at byte " + std::to_string(layout.offset);
  switch (fault) {
    case EVorlHeaderFault::None:
      return "no error";
    case EVorlHeaderFault::NotRecognised:
      return "header not recognised: " + where + ": " + WhyNotRecognised(field);
    case EVorlHeaderFault::ZeroStep:
      return "line step works out to " + std::to_string(value) + " (0.01 mm), not above 0: " + where;
    case EVorlHeaderFault::RecordTooShort:
      // A value of 1 gives "a record of 1 byte"; any other value gives "bytes".
      return "a record of " + std::to_string(value) + (value == 1 ? " byte" : " bytes") +
             " cannot hold its 4-byte depth tag: " + where;
  }
  // Reached only for a fault value that is none of the enumerators.
  return "unknown header error";
}
