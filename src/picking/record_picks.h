#pragma once
// Picks of a whole record file: its lines read in bands and handed to a
// CPlanePicker set up from the file's header.
#include <atomic>
#include <string>
#include <vector>

#include "picking/plane_picker.h"

class CVorlFile;

// The picker's setup from an open file: line width and step, direction, hole
// diameter, rotation angle, mode letter and reference angle.
SPickerSetup PickerSetupFor(const CVorlFile& file);

// Every whole record of an open file. False with a reason when the file
// cannot be picked (not 3 bytes a pixel, no hole diameter) or a read fails;
// picks are then left empty. A set `stop` ends the picking early (false, reason "stopped").
[[nodiscard]] bool PickRecordFile(CVorlFile& file, std::vector<SPlanePick>& picks, std::string& reason,
                                  const std::atomic<bool>* stop = nullptr);

// The picks of the record file at `path` as the depth file's JSON array; empty when the file
// cannot be opened or picked (the depth file then has no "picks").
std::string RecordPicksJson(const std::string& path);
