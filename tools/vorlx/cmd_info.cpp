// vorlx info [--json] FILE...: the header and the derived values of each file.
#include <cstdio>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "command.h"
#include "record/json_line.h"
#include "record/record_json_keys.h"
#include "record/repeated_records.h"
#include "record/vorl_file.h"

namespace {

// A key and a value whose variant type picks the formatting: string, integer, or double.
struct InfoField {
  const char* key;
  std::variant<std::string, std::int64_t, double> value;
};

// A zero byte becomes an empty string, not a one-character string holding NUL.
std::string Letter(char c) { return c == 0 ? std::string() : std::string(1, c); }

// Strips trailing spaces and NULs, as left in fixed-width header fields.
std::string WithoutTrailingSpaces(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// Fields are listed in output order. The same vector feeds both JSON and readable output, so both
// show the same keys in the same order.
std::vector<InfoField> Describe(const std::string& path, const CVorlFile& file, const CRepeatedRecords& fills) {
  const CVorlHeader& h = file.Header();
  // The buffers hold any int values. Three "-2147483648" (11 chars each), two separators and the
  // NUL make 36, well under 48, so snprintf never truncates.
  char date[48];
  char time[48];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", h.m_year, h.m_month, h.m_day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", h.m_hour, h.m_minute, h.m_second);
  return {
      {record_json::kFile, path},
      {"version", std::int64_t{h.m_formatVersion}},
      {"model", WithoutTrailingSpaces(std::string(h.m_modelName.data(), h.m_modelName.size()))},
      {record_json::kDate, std::string(date)},
      {record_json::kTime, std::string(time)},
      {record_json::kJob, h.m_jobName.Utf8()},
      {record_json::kHole, h.m_holeNumber.Utf8()},
      {record_json::kOperator, h.m_operatorName.Utf8()},
      {"text_encoding", std::string(h.m_utf16 ? "utf-16le" : "cp932")},
      {record_json::kDirection, Letter(h.m_direction)},
      {record_json::kMode, Letter(h.m_modeLetter)},
      {record_json::kPixelsPerLine, std::int64_t{h.m_pixelsPerLine}},
      {"bytes_per_pixel", std::int64_t{h.m_bytesPerPixel}},
      {"pixel_order", h.m_pixelOrder},
      {"counts_per_line", std::int64_t{h.m_countsPerLine}},
      {"count_length_mm", h.m_countLengthMm},
      {record_json::kStep001mm, std::int64_t{h.m_step001mm}},
      {"record_size", std::int64_t{file.RecordSize()}},
      {"records", file.WholeRecords()},
      {"usable_lines", std::int64_t{file.UsableLines()}},
      {record_json::kWholeMmLines, std::int64_t{file.WholeMmLines()}},
      {"start_depth_m", h.m_startDepthM},
      {record_json::kStartUm, std::int64_t{file.StartUm()}},
      {record_json::kEndUm, std::int64_t{file.EndUm()}},
      {record_json::kUpperUm, std::int64_t{file.UpperUm()}},
      {record_json::kLowerUm, std::int64_t{file.LowerUm()}},
      {record_json::kHoleDiameterMm, h.m_holeDiameterMm},
      {"rotation_angle", h.m_rotationAngle},
      {"reference_angle", h.m_referenceAngle},
      {"value_a", h.m_valueA},
      {"ds_letter", Letter(h.m_dsLetter)},
      {"stamp", std::int64_t{h.m_stamp}},
      // Runs of records with identical pixels, and the copies a fill would have made in them.
      {"suspected_fills", fills.Count()},
      {"suspected_fill_lines", fills.Lines()},
  };
}

// Dispatches on the variant: strings and integers go to Add, doubles to AddNumber.
std::string JsonLine(const std::vector<InfoField>& fields) {
  CJsonLine line;
  for (const InfoField& field : fields) {
    if (const auto* text = std::get_if<std::string>(&field.value))
      line.Add(field.key, *text);
    else if (const auto* number = std::get_if<std::int64_t>(&field.value))
      line.Add(field.key, *number);
    else
      line.AddNumber(field.key, std::get<double>(field.value));
  }
  // Text is not passed through Printable here; JSON output hands the raw header text to CJsonLine.
  return line.Text();
}

// Texts come from the file: control characters are shown as \xNN so that a
// header cannot drive the terminal.
std::string Printable(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // C1 controls (U+0080..U+009F, UTF-8 C2 80..C2 9F) drive terminals too.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", next);
      out += escaped;
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// One "key: value" line per field. Text is made printable; doubles go through CJsonLine::Number.
void PrintReadable(std::ostream& out, const std::vector<InfoField>& fields) {
  for (const InfoField& field : fields) {
    out << field.key << ": ";
    if (const auto* text = std::get_if<std::string>(&field.value))
      out << Printable(*text);
    else if (const auto* number = std::get_if<std::int64_t>(&field.value))
      out << *number;
    else
      out << CJsonLine::Number(std::get<double>(field.value));
    out << "\n";
  }
}

// A failed file sets the code and the loop moves on, so the remaining files are still described.
int RunInfo(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--json") {
      json = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "vorlx info: unknown option \"" << arg << "\"\n";
      return kExitUnreadable;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    err << "vorlx info: no FILE given\n";
    return kExitUnreadable;
  }
  int code = kExitOk;
  bool first = true;
  for (const std::string& path : files) {
    CVorlFile file;
    if (!file.Open(path)) {
      VorlxFileError(err, path, file.FailureText());
      code = kExitUnreadable;
      continue;
    }
    // Every record is read to find runs of identical pixels. A read failure names the first record
    // that could not be read, and the file gets no output.
    CRepeatedRecords fills(file.RecordSize());
    std::int64_t failedAt = 0;
    if (!FindRepeatedRecords(file, fills, &failedAt)) {
      VorlxFileError(err, path, "records cannot be read from record " + std::to_string(failedAt));
      code = kExitUnreadable;
      continue;
    }
    const std::vector<InfoField> fields = Describe(path, file, fills);
    if (json) {
      out << JsonLine(fields) << "\n";
    } else {
      // A blank line separates readable blocks. first turns false only after a file is printed, so
      // a failed first file leaves no leading blank line.
      if (!first) out << "\n";
      PrintReadable(out, fields);
    }
    first = false;
  }
  // code is only ever kExitOk or kExitUnreadable.
  return code;
}

const CVorlxCommand kInfo{"info",
                          "[--json] FILE...\n"
                          "      header and derived values of each file, and the runs of records with\n"
                          "      identical pixels (suspected_fills, suspected_fill_lines: what a fill of\n"
                          "      lost lines leaves, as vorlx check warns); with --json one JSON object\n"
                          "      per file and line. Exit 0, or 2 when a file cannot be opened or read or\n"
                          "      its header cannot describe a run (the reason names the field).",
                          RunInfo};

}  // namespace
