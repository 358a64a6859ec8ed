// vorlx export FILE [-o OUT.jpg] [--no-sidecar]: the developed image of a run as the program
// writes it at the end of the run (same canvas, same depth axis, same label font, same sections
// and depth file).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>

#include "command.h"
#include "imaging/dev_img_export.h"
#include "labels_loader.h"

namespace {

// Takes exactly one FILE. Options may come before or after it.
int RunExport(const VorlxArgs& args, std::ostream& out, std::ostream& err) {
  std::string record, jpeg;
  bool depthFile = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o" || arg == "--output") {
      // Catches -o given as the last argument, with no name after it.
      if (i + 1 >= args.size()) {
        err << "vorlx export: " << arg << " needs a file name\n";
        return kExitUnreadable;
      }
      // The name is consumed here so it is not read again as FILE. If -o is given twice, the last
      // one wins.
      jpeg = args[++i];
    } else if (arg == "--no-sidecar") {
      depthFile = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      err << "vorlx export: unknown option \"" << arg << "\"\n";
      return kExitUnreadable;
    } else if (record.empty()) {
      record = arg;
    } else {
      err << "vorlx export: one FILE at a time (\"" << arg << "\" is one too many)\n";
      return kExitUnreadable;
    }
  }
  if (record.empty()) {
    err << "vorlx export: no FILE given\n";
    return kExitUnreadable;
  }
  // Only when no -o was given does the exporter derive the name from the record path.
  if (jpeg.empty()) jpeg = CDevImgExport::DefaultJpegPath(record);

  // The labels come from the label module, which brings Qt along: only export pays for it.
  std::string why;
  // Loading can fail with a reason in why. That returns kExitProblem, not kExitUnreadable, because
  // the record itself has not been read yet.
  const std::unique_ptr<IVorlxLabels> labels = VorlxLoadLabels(&why);
  if (!labels) {
    VorlxFileError(err, record, "no JPEG written: " + why);
    return kExitProblem;
  }
  // The view setup is sized to the label dimensions the loaded module reports, and the exporter
  // gets the module's label text.
  CDevImgExport exporter(CDevImgExport::ViewSetup(labels->LabelWidth(), labels->LabelHeight()), labels->Text());
  exporter.SetDepthFile(depthFile);

  // The \r-rewritten line is shown only when err is the real std::cerr and stderr is a terminal. A
  // redirected or substituted stream gets no carriage-return clutter.
  const bool progress = &err == &std::cerr && isatty(STDERR_FILENO);
  int shown = -1;
  if (progress) {
    exporter.SetProgress([&](int done, int total) {
      // int64_t keeps done * 100 from overflowing int when done is large, for example 30,000,000
      // lines.
      const int percent = static_cast<int>(int64_t{done} * 100 / total);
      // The line is rewritten only when the whole percent changes, so there are at most 101 writes
      // however often the exporter calls back.
      if (percent == shown) return;
      shown = percent;
      err << "\rexporting " << record << ": " << percent << " %" << std::flush;
    });
  }
  const EDevImgExport result = exporter.ExportJpeg(record, jpeg);
  // shown >= 0 only if a progress line was drawn; the newline then ends that \r line before
  // results or errors follow.
  if (progress && shown >= 0) err << "\n";

  // Open and read failures give 2. Write failures give 1 and name the failing file, falling back
  // to the JPEG path. Every other result also gives 1 and is reported against the record.
  switch (result) {
    case EDevImgExport::kOk:
      for (const SDevImgPicture& picture : exporter.Pictures())
        out << picture.path << ": " << picture.width << " x " << picture.height << " pixels, " << picture.lines
            << " lines\n";
      // The depth file name is printed only when the exporter reports a non-empty one.
      if (!exporter.DepthFile().empty()) out << exporter.DepthFile() << "\n";
      return kExitOk;
    case EDevImgExport::kOpenFailed:
    case EDevImgExport::kReadFailed:
      VorlxFileError(err, record, exporter.ErrorText());
      return kExitUnreadable;
    case EDevImgExport::kWriteFailed:
      VorlxFileError(err, exporter.FailedPath().empty() ? jpeg : exporter.FailedPath(),
                     exporter.ErrorText());
      return kExitProblem;
    default:
      VorlxFileError(err, record, "no JPEG written: " + exporter.ErrorText());
      return kExitProblem;
  }
}

const CVorlxCommand kExport{"export",
                            "FILE [-o OUT.jpg] [--no-sidecar]\n"
                            "      writes the developed image of the run with its depth axis as a JPEG\n"
                            "      (default: beside FILE with the extension .jpg; an existing file is\n"
                            "      replaced); a run taller than a JPEG allows as sections OUT_part01.jpg,\n"
                            "      OUT_part02.jpg ... that overlap by 10 mm. Beside them the depth file\n"
                            "      OUT.json, unless --no-sidecar. Prints the names written. Exit 0 when\n"
                            "      written, 1 when the run gives no picture (less than one millimetre of\n"
                            "      lines) or a file cannot be written, 2 when FILE cannot be read.",
                            RunExport};

}  // namespace
