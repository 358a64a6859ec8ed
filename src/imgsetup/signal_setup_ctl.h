#pragma once
// What the signal setup dialog does, without the window: gain steps, shading
// and amplifier values sent to the unit with request 0x85. A value counts as
// applied only when the unit took it (acknowledge and reply word 0); then it
// goes into the parameter unit's record too, under the record's own change
// stamp, so that the next step starts from it and the view's takeover of the
// unit's record still sees the unit's new stamp.
#include <cstdint>
#include <optional>

#include "device/command_blocks.h"

class CUnitUsbPrm;

class CSignalSetupCtl {
 public:
  static constexpr int kGainByte = 1, kShadingByte = 2, kAmplifierByte = 3;  // in SSignalParam::bytes
  static constexpr int kMaxGain = 7;
  static constexpr std::int32_t kShadingMin = 0, kShadingMax = 15;
  static constexpr std::int32_t kAmplifierMin = 0, kAmplifierMax = 255;

  explicit CSignalSetupCtl(CUnitUsbPrm& prm);

  // The copy of the parameter unit's record, as at dialog start.
  void Open();
  // "-" / "+": from the parameter unit's record, one step, sent. True when the
  // unit took it; otherwise the copy keeps the old gain.
  bool GainDown();
  bool GainUp();
  // "適用": `value` is the edit's reading (empty when it is not a valid value:
  // nothing is sent). True when the unit took it; otherwise the copy keeps
  // the value the unit has.
  bool ApplyShading(std::optional<std::int32_t> value) { return Apply(kShadingByte, value); }
  bool ApplyAmplifier(std::optional<std::int32_t> value) { return Apply(kAmplifierByte, value); }

  const SSignalParam& Copy() const { return m_copy; }
  int Gain() const { return m_copy.bytes[kGainByte]; }
  int Shading() const { return m_copy.bytes[kShadingByte]; }
  int Amplifier() const { return m_copy.bytes[kAmplifierByte]; }
  // "0.5" ... "3.45" for 0..7, "*.**" beyond.
  static const char* GainText(int index);

 private:
  bool StepGain(int delta);
  bool Apply(int byte, std::optional<std::int32_t> value);
  // Sends the copy; on acceptance the parameter unit's record takes its values.
  bool Send();

  CUnitUsbPrm& m_prm;
  SSignalParam m_copy;
};
