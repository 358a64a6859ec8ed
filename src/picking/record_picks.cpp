/*
 * Picks a whole record file. The picker's setup comes from the header, and the file is first
 * checked for what picking needs. Stored records are then read 1024 at a time, and each record's
 * pixels after its depth tag go to the picker with a depth worked out from the record's index.
 * Picks are taken after each band and after Finish, then ordered by depth.
 */
#include "picking/record_picks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "picking/picks_json.h"
#include "record/vorl_file.h"

SPickerSetup PickerSetupFor(const CVorlFile& file) {
  const CVorlHeader& h = file.Header();
  SPickerSetup setup;
  setup.pixelsPerLine = file.PixelsPerLine();
  setup.lineStepUm = file.StepUm();
  setup.directionSign = file.DirectionSign();
  setup.holeDiameterMm = h.m_holeDiameterMm;
  setup.rotationDeg = h.m_rotationAngle;
  setup.modeLetter = h.m_modeLetter;
  setup.referenceDeg = h.m_referenceAngle;
  return setup;
}

bool PickRecordFile(CVorlFile& file, std::vector<SPlanePick>& picks, std::string& reason,
                    const std::atomic<bool>* stop) {
  picks.clear();
  // These checks come before any reading; each failure leaves picks cleared and a reason set.
  if (file.BytesPerPixel() != 3) {
    reason = "picking needs 3 bytes per pixel, the header says " + std::to_string(file.BytesPerPixel());
    return false;
  }
  const SPickerSetup setup = PickerSetupFor(file);
  // The negated comparison also rejects NaN.
  if (!(setup.holeDiameterMm > 0) || !std::isfinite(setup.holeDiameterMm)) {
    reason = "the header gives no hole diameter, so no dip can be worked out";
    return false;
  }
  // Fewer pixels than the picker's 180 columns, or no positive step, is refused.
  if (setup.pixelsPerLine < 180 || setup.lineStepUm <= 0) {
    reason = "lines of " + std::to_string(setup.pixelsPerLine) + " pixels every " +
             std::to_string(setup.lineStepUm) + " um are too coarse to pick";
    return false;
  }
  CPlanePicker picker(setup);
  const int total = file.StoredRecords();
  constexpr int kBand = 1024;
  // One buffer of kBand records, reused for every band.
  std::vector<std::uint8_t> band(static_cast<std::size_t>(kBand) * file.RecordSize());
  std::vector<SPlanePick> found;
  for (int first = 0; first < total; first += kBand) {
    // Stop is checked once a band, so it takes effect within one band; picks stay empty because
    // found is never swapped in.
    if (stop != nullptr && stop->load()) {
      reason = "stopped";
      return false;
    }
    const int count = std::min(kBand, total - first);
    // A short read fails the whole file.
    if (file.ReadStoredRecords(first, count, band.data()) != count) {
      char text[96];
      std::snprintf(text, sizeof text, "records %d to %d could not be read", first, first + count - 1);
      reason = text;
      return false;
    }
    for (int i = 0; i < count; ++i) {
      const std::int64_t index = first + i;
      // e.g. start 10000 um, direction -1, step 250, index 4 gives 9000; the index is 64-bit to
      // keep the product from overflowing int.
      const auto depth = static_cast<std::int32_t>(file.StartUm() + file.DirectionSign() * index * file.StepUm());
      picker.AddLine(depth, band.data() + static_cast<std::size_t>(i) * file.RecordSize() + kVorlDepthTagBytes);
    }
    // Taking picks after each band keeps the picker's own list short.
    const std::vector<SPlanePick> some = picker.TakePicks();
    found.insert(found.end(), some.begin(), some.end());
  }
  picker.Finish();
  const std::vector<SPlanePick> rest = picker.TakePicks();
  found.insert(found.end(), rest.begin(), rest.end());
  // By depth along the run, as a reader goes down the picture.
  std::stable_sort(found.begin(), found.end(),
                   [](const SPlanePick& a, const SPlanePick& b) { return a.depthUm < b.depthUm; });
  picks.swap(found);
  return true;
}

std::string RecordPicksJson(const std::string& path) {
  CVorlFile file;
  if (!file.Open(path)) return {};
  std::vector<SPlanePick> picks;
  std::string reason;
  // Both an open failure and a pick failure give an empty string; the reason is dropped.
  if (!PickRecordFile(file, picks, reason)) return {};
  return PicksJsonArray(picks);
}
