/*
 * Passes screen texts through one process-wide translator pointer, falling back to the given text,
 * and fills the first "%1" placeholder.
 */
#include "platform/ui_text.h"

namespace {
UiTextTranslator g_translator = nullptr;
}

std::string UiText(const char* context, const char* text) {
  if (text == nullptr) return {};
  return g_translator != nullptr ? g_translator(context, text) : std::string(text);
}

void SetUiTextTranslator(UiTextTranslator translator) { g_translator = translator; }

std::string WithArg(std::string text, const std::string& arg) {
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}
