// vorlx picks [--json | --csv] FILE...: the planar features found in each file.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "command.h"
#include "picking/picks_json.h"
#include "picking/record_picks.h"
#include "record/json_line.h"
#include "record/vorl_file.h"

namespace {

// Readable is the default; --json and --csv each select one of the other two.
enum class EFormat { Readable, Json, Csv };

std::string Fixed(double value, int decimals) { return PickNumber(value, decimals); }

// A field of a CSV row: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  // A field with no comma, quote or line break is returned as is. Otherwise quotes are doubled and
  // the whole field is quoted: a"b,c becomes "a""b,c".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// File names are shown as given, with control characters escaped.
std::string Printable(const std::string& text) {
  // Only C0 controls and DEL are escaped as \xNN. Bytes 0x80 and above, including C1 sequences,
  // pass unchanged.
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

void Print(std::ostream& out, EFormat format, const std::string& path, const SPlanePick& p) {
  // Micrometres are turned into metres before formatting: 12345678 becomes 12.345678, then shown
  // with 4 decimals.
  const std::string depth = Fixed(p.depthUm / 1e6, 4);
  const std::string dip = Fixed(p.dipDeg, 1);
  const std::string direction = Fixed(p.dipDirectionDeg, 1);
  const std::string height = Fixed(p.heightMm, 1);
  const std::string confidence = Fixed(p.confidence, 2);
  switch (format) {
    // JSON takes its pick fields from AddPickFields, not from the strings formatted above; only
    // the file key is added here.
    case EFormat::Json: {
      CJsonLine line;
      line.Add("file", path);
      AddPickFields(line, p);
      out << line.Text() << "\n";
      break;
    }
    case EFormat::Csv:
      // Only the path can need quoting; the numbers and kind name are written raw, in the column
      // order of the header row.
      out << CsvField(path) << "," << depth << "," << dip << "," << direction << "," << height << "," << confidence
          << "," << PlaneKindName(p.kind) << "\n";
      break;
    case EFormat::Readable:
      out << Printable(path) << ": " << depth << " m  dip " << dip << "  direction " << direction << "  height "
          << height << " mm  confidence " << confidence << "  " << PlaneKindName(p.kind) << "\n";
      break;
  }
}

int RunPicks(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  EFormat format = EFormat::Readable;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--json" || arg == "--csv") {
      const EFormat chosen = arg == "--json" ? EFormat::Json : EFormat::Csv;
      // Repeating the same flag is accepted; only asking for both formats is an error.
      if (format != EFormat::Readable && format != chosen) {
        err << "vorlx picks: --json and --csv exclude each other\n";
        return kExitUnreadable;
      }
      format = chosen;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "vorlx picks: unknown option \"" << arg << "\"\n";
      return kExitUnreadable;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    err << "vorlx picks: no FILE given\n";
    return kExitUnreadable;
  }
  // The CSV header is written once, before any file is opened, so it appears even if every file
  // fails.
  if (format == EFormat::Csv) out << "file,depth_m,dip_deg,dip_direction_deg,height_mm,confidence,kind\n";
  int code = kExitOk;
  for (const std::string& path : files) {
    CVorlFile file;
    if (!file.Open(path)) {
      VorlxFileError(err, path, file.FailureText());
      code = kExitUnreadable;
      continue;
    }
    std::vector<SPlanePick> picks;
    std::string reason;
    // Picks are printed only after a file was picked in full. A failure prints the reason, sets
    // exit 2, and goes on to the next file.
    if (!PickRecordFile(file, picks, reason)) {
      VorlxFileError(err, path, reason);
      code = kExitUnreadable;
      continue;
    }
    for (const SPlanePick& pick : picks) Print(out, format, path, pick);
  }
  return code;
}

const CVorlxCommand kPicks{"picks",
                           "[--json | --csv] FILE...\n"
                           "      planar features (layer boundaries, fractures) found in each file, one a\n"
                           "      line: depth (m), dip and dip direction (degrees), peak-to-peak height\n"
                           "      (mm), confidence, kind. --json: one object a line; --csv: a header row,\n"
                           "      then one row a pick. Exit 0, or 2 when a file cannot be read or picked.",
                           RunPicks};

}  // namespace
