// vorlx report FILE [-o OUT.pdf] [--per-page METRES] [--lang ja|en] [--progress] [--pick]: the hole report
// of a run as a PDF (see report/hole_report.h).
#include <cstdlib>
#include <ostream>

#include "command.h"
#include "platform/ui_text.h"
#include "report/hole_report.h"
#include "report/report_pages.h"
#include "report_loader.h"

namespace {

// UiText goes back to the program's own texts when the report is done (vorlx runs in-process in tests).
struct STranslatorScope {
  // Installing the translator here and clearing it in the destructor ties the translated UiText to
  // this object's scope, so every return from RunReport after it is declared restores the
  // program's own texts.
  explicit STranslatorScope(UiTextTranslator t) { SetUiTextTranslator(t); }
  ~STranslatorScope() { SetUiTextTranslator(nullptr); }
};

// Reads all arguments in one pass, then loads the module, sets the language and writes the PDF.
// Usage errors, an unknown language and a record that cannot be read give kExitUnreadable (2); a
// module that cannot be loaded and a write that fails give kExitProblem (1).
int RunReport(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  SReportInput input;
  std::string language = "ja";
  bool progress = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A value option is checked for its value before any branch reads args[++i], so "--lang" as
    // the last argument is reported instead of reading past the end.
    const bool takesValue = arg == "-o" || arg == "--output" || arg == "--per-page" || arg == "--lang";
    if (takesValue && i + 1 >= args.size()) {
      err << "vorlx report: " << arg << " needs a value\n";
      return kExitUnreadable;
    }
    if (arg == "-o" || arg == "--output") {
      input.pdfPath = args[++i];
    } else if (arg == "--per-page") {
      const std::string& value = args[++i];
      char* end = nullptr;
      input.metresPerPage = std::strtod(value.c_str(), &end);
      // strtod must use up the whole text (*end == '\0') and the number must lie within the plan's
      // range. The negated test also turns away NaN, which fails both comparisons. For example
      // "2.5m" stops at 'm' and is refused.
      if (value.empty() || *end != '\0' || !(input.metresPerPage >= CReportPlan::kMinMetresPerPage &&
                                              input.metresPerPage <= CReportPlan::kMaxMetresPerPage)) {
        err << "vorlx report: --per-page takes metres from 0.1 to 100 (not \"" << value << "\")\n";
        return kExitUnreadable;
      }
    } else if (arg == "--lang") {
      language = args[++i];
    } else if (arg == "--progress") {
      progress = true;
    } else if (arg == "--pick") {
      input.pickRecord = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "vorlx report: unknown option \"" << arg << "\"\n";
      return kExitUnreadable;
    } else if (input.recordPath.empty()) {
      input.recordPath = arg;
    } else {
      err << "vorlx report: one FILE at a time (\"" << arg << "\" is one too many)\n";
      return kExitUnreadable;
    }
  }
  if (input.recordPath.empty()) {
    err << "vorlx report: no FILE given\n";
    return kExitUnreadable;
  }

  // Qt's PDF writer comes with the report module: only report pays for it.
  std::string why;
  // The module is loaded only after the arguments are accepted, so a usage error never brings up
  // Qt.
  const std::unique_ptr<IVorlxReport> module = VorlxLoadReport(&why);
  if (!module) {
    VorlxFileError(err, input.recordPath, "no report written: " + why);
    return kExitProblem;
  }
  if (!module->UseLanguage(language, &why)) {
    err << "vorlx report: " << why << "\n";
    return kExitUnreadable;
  }
  // Declared after UseLanguage succeeds and before Write, so the whole report uses the chosen
  // texts. It is declared after module and is therefore destroyed first, which clears the
  // translator while the module's translator still exists.
  const STranslatorScope texts(module->Translator());

  // Holds the last percent printed. -1 means nothing has been printed yet, and it also decides
  // whether a closing newline is needed after Write.
  int shown = -1;
  if (progress) {
    // Permille is cut to whole percent and only changes are printed: 123 and 129 both give 12, so
    // 12 % is printed once. "\r" rewrites the same line of err.
    input.progress = [&](int permille) {
      const int percent = permille / 10;
      if (percent == shown) return;
      shown = percent;
      err << "\rreport " << input.recordPath << ": " << percent << " %" << std::flush;
    };
  }
  CHoleReport report;
  const EReportResult result = report.Write(input, *module->Canvas());
  // Ends the progress line so that later messages start on a fresh line. It is skipped when no
  // progress was printed.
  if (progress && shown >= 0) err << "\n";
  switch (result) {
    case EReportResult::kOk: {
      const SReportFacts& facts = report.Facts();
      out << report.PdfPath() << ": " << CReportPages::PageCount(facts) << " pages, " << facts.lines << " lines, "
          << facts.snapshots.size() << " snapshots";
      // The pick count is printed only when present.
      if (facts.picks) out << ", " << *facts.picks << " picks";
      if (!facts.notices.empty()) out << ", " << facts.notices.size() << " notices on page 1";
      out << "\n";
      return kExitOk;
    }
    // Open and read failures are reported against the record file. The remaining results, in the
    // default case, are reported against the PDF path.
    case EReportResult::kOpenFailed:
    case EReportResult::kReadFailed:
      VorlxFileError(err, input.recordPath, "no report written: " + report.ErrorText());
      return kExitUnreadable;
    // A bad request prints the report's own text, without the "no report written" prefix.
    case EReportResult::kBadRequest:
      VorlxFileError(err, input.recordPath, report.ErrorText());
      return kExitUnreadable;
    default:
      VorlxFileError(err, report.PdfPath(), "no report written: " + report.ErrorText());
      return kExitProblem;
  }
}

// This namespace-scope object registers the command with the registry when it is constructed,
// before main runs. The first line of the usage text lists the arguments.
const CVorlxCommand kReport{"report",
                            "FILE [-o OUT.pdf] [--per-page METRES] [--lang ja|en] [--progress] [--pick]\n"
                            "      writes the hole report of the run as an A4 PDF (default: beside FILE\n"
                            "      with the extension .pdf; an existing file is replaced): title block on\n"
                            "      every page, summary on page 1, the developed image in depth columns\n"
                            "      (METRES a page, two columns; default 2) with depth axis, azimuth scale\n"
                            "      and the run's snapshots FILE_DEPTH.jpg at their depths. Texts in\n"
                            "      Japanese, or English with --lang en; --progress on stderr. Exit 0 when\n"
                            "      written, 1 when it cannot be written, 2 when FILE cannot be read.\n"
                            "      The picks of the depth file FILE.json (or, with --pick, of FILE picked\n"
                            "      now when it has none) add a tadpole column beside the image and a\n"
                            "      picks page: their table and a lower-hemisphere stereonet of their poles.",
                            RunReport};

}  // namespace
