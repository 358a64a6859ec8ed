#pragma once
// What the precise rod move dialog does, without the dialog: it keeps the
// stored signed distance (negative raises) and the direction pair while open,
// and sends move and stop.
#include <cstdint>
#include <optional>

#include "platform/ui_text.h"

class CUnitUsbPrm;
class CLinkState;

class CDepPrecMovCtl {
 public:
  static constexpr std::int32_t kMinMm = 5, kMaxMm = 100;
  static constexpr const char* kInvalidText = KARVO_UI_TEXT_NOOP("CDepPrecMovCtl", "不正な値です");

  CDepPrecMovCtl(CUnitUsbPrm& prm, const CLinkState& link);

  // The stored distance shown again: the direction follows its sign (lower
  // for 0), the edit shows its magnitude (nothing for 0).
  bool RaiseSelected() const { return m_raiseSelected; }
  std::optional<std::int32_t> EditValue() const;
  void ShowStored();

  void SelectRaise() { m_raiseSelected = true; }
  void SelectLower() { m_raiseSelected = false; }

  // "移動": `distance` is the edit's read (empty on error). False when it was
  // refused (the message is due and the stored distance is shown again).
  bool Move(std::optional<std::int32_t> distance);
  void Stop();

  std::int32_t StoredDistance() const { return m_distance; }

 private:
  CUnitUsbPrm& m_prm;
  const CLinkState& m_link;
  std::int32_t m_distance = 0;  // millimetres, the last accepted move
  bool m_raiseSelected = false;
};
