#pragma once
// Conversions between the record files' text code page (CP932, the Windows
// form of Shift-JIS) and Unicode. Every function refuses rather than alters:
// nullopt means the input is not valid in its encoding, or the target
// encoding cannot hold one of its characters.
#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> Cp932FromUtf8(std::string_view utf8);
std::optional<std::string> Cp932FromUtf16(std::u16string_view utf16);
std::optional<std::string> Utf8FromCp932(std::string_view cp932);
std::optional<std::u16string> Utf16FromCp932(std::string_view cp932);

// Strict UTF-8 <-> UTF-16 (no overlong forms, no lone surrogates).
std::optional<std::u16string> Utf16FromUtf8(std::string_view utf8);
std::optional<std::string> Utf8FromUtf16(std::u16string_view utf16);

// Decodes CP932 for display: bytes that are not valid CP932 become U+FFFD
// each, so a damaged text still shows what can be read.
std::u16string Utf16FromCp932Lossy(std::string_view cp932);
