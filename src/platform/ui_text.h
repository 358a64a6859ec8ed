#pragma once
// Texts a person reads on the screen or in a message. The core writes them in
// Japanese, the program's own language, and passes each through UiText(); the
// program installs a translator when another language was chosen. Texts that
// reach files, folders or other programs never go through here.
//
// The translation tools find the texts by these names: UiText(context, text)
// translates at once; KARVO_UI_TEXT_NOOP(context, text) marks a constant whose
// user calls UiText(context, constant) later. `context` is a string literal
// naming the class that shows the text.
#include <string>

#define KARVO_UI_TEXT_NOOP(context, text) text

// Translates `text`; without a translator, or without an entry, the text as given.
std::string UiText(const char* context, const char* text);
inline std::string UiText(const char* context, const std::string& text) {
  return UiText(context, text.c_str());
}

// nullptr restores the program's own texts.
using UiTextTranslator = std::string (*)(const char* context, const char* text);
void SetUiTextTranslator(UiTextTranslator translator);

// `text` with its first "%1" replaced by `arg` (a name or number put into a
// translated sentence, wherever the language wants it).
std::string WithArg(std::string text, const std::string& arg);
