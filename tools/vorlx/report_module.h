#pragma once
// What vorlx report gets from the report module (libvorlx_report.so): the PDF canvas on Qt's
// writer and the report's texts in another language. Loaded only by `report`, so info and check
// start without Qt. Module and program are built together; the interface is plain C++.
#include <string>

#include "platform/ui_text.h"
#include "report/report_canvas.h"

class IVorlxReport {
 public:
  virtual ~IVorlxReport() = default;
  virtual IReportCanvas* Canvas() = 0;
  // "ja" (the texts as written) or "en"; false with `reason` for a language without texts.
  virtual bool UseLanguage(const std::string& language, std::string* reason) = 0;
  // The translator for UiText while the language is in use (nullptr for "ja").
  virtual UiTextTranslator Translator() = 0;
};

// The module's one entry point: a new report module object (the caller deletes it), or null
// when `reason` (of `size` bytes) says why not.
extern "C" IVorlxReport* VorlxReportOpen(char* reason, int size);
inline constexpr const char kVorlxReportEntry[] = "VorlxReportOpen";
