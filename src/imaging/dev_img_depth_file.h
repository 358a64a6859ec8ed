#pragma once
// The depth file beside an exported developed image (NNN.json): one JSON object that registers
// the pictures' pixel rows to depth, so another program can place each picture at its true
// depth without the record file. Format: docs/depth-file.md. Names of record quantities are the
// ones `vorlx info --json` uses (record/record_json_keys.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/dev_img_export.h"

inline constexpr int kDevImgDepthFileVersion = 1;

// The file's text: UTF-8 JSON on one line, ending with a line feed. filledJson and picksJson:
// JSON arrays written under the optional keys "filled_ranges" and "picks" (nothing when empty);
// lostRecords under the optional key "lost_records" (nothing when unknown).
std::string DevImgDepthFileText(const SDevImgRun& run, const std::vector<SDevImgPicture>& pictures,
                                const std::string& picksJson = {}, const std::string& filledJson = {},
                                std::optional<std::int64_t> lostRecords = std::nullopt);
