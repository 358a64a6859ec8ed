#pragma once
// JSON names of record-file quantities, shared by `vorlx info --json` and the export's depth file
// (NNN.json), so the same quantity has the same name in both.
namespace record_json {

inline constexpr const char kFile[] = "file";
inline constexpr const char kDate[] = "date";  // YYYY-MM-DD
inline constexpr const char kTime[] = "time";  // hh:mm:ss
inline constexpr const char kJob[] = "job";
inline constexpr const char kHole[] = "hole";
inline constexpr const char kOperator[] = "operator";
inline constexpr const char kDirection[] = "direction";  // "D" lowered, "U" raised
inline constexpr const char kMode[] = "mode";
inline constexpr const char kPixelsPerLine[] = "pixels_per_line";
inline constexpr const char kStep001mm[] = "step_001mm";  // line step, 0.01 mm
inline constexpr const char kWholeMmLines[] = "whole_mm_lines";
inline constexpr const char kStartUm[] = "start_um";
inline constexpr const char kEndUm[] = "end_um";
inline constexpr const char kUpperUm[] = "upper_um";
inline constexpr const char kLowerUm[] = "lower_um";
inline constexpr const char kHoleDiameterMm[] = "hole_diameter_mm";

}  // namespace record_json
