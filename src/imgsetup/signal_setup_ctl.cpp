/*
 * Keeps a copy of the parameter unit's signal record and changes one byte at a time. StepGain and
 * Apply write the new byte into the copy and call Send. Only an accepted send copies the record
 * across; a failed one puts the old byte back into the copy. Open must run first, because Apply
 * edits the copy as it stands.
 */
#include "imgsetup/signal_setup_ctl.h"

#include <cstring>

#include "device/unit_usb_prm.h"

CSignalSetupCtl::CSignalSetupCtl(CUnitUsbPrm& prm) : m_prm(prm) {}

void CSignalSetupCtl::Open() { m_copy = m_prm.signal; }

const char* CSignalSetupCtl::GainText(int index) {
  static const char* const kTexts[kMaxGain + 1] = {"0.5", "0.7", "0.93", "1.21", "1.6", "2.09", "2.65", "3.45"};
  return index >= 0 && index <= kMaxGain ? kTexts[index] : "*.**";
}

bool CSignalSetupCtl::GainDown() { return StepGain(-1); }
bool CSignalSetupCtl::GainUp() { return StepGain(+1); }

bool CSignalSetupCtl::StepGain(int delta) {
  m_copy = m_prm.signal;
  const int gain = m_copy.bytes[kGainByte];
  // Down from 1..8 (8 is what a unit may report beyond the table), up to 7.
  if (delta < 0 ? (gain < 1 || gain > kMaxGain + 1) : gain > kMaxGain - 1) return false;
  // Gain 8 stepped down sends 7, and gain 6 stepped up sends 7, so the sent index never leaves
  // 0..7.
  m_copy.bytes[kGainByte] = static_cast<std::uint8_t>(gain + delta);
  if (Send()) return true;
  m_copy.bytes[kGainByte] = static_cast<std::uint8_t>(gain);
  return false;
}

bool CSignalSetupCtl::Apply(int byte, std::optional<std::int32_t> value) {
  const std::int32_t maximum = byte == kShadingByte ? kShadingMax : kAmplifierMax;
  if (!value || *value < 0 || *value > maximum) return false;
  const std::uint8_t old = m_copy.bytes[byte];
  m_copy.bytes[byte] = static_cast<std::uint8_t>(*value);
  if (Send()) return true;
  m_copy.bytes[byte] = old;
  return false;
}

bool CSignalSetupCtl::Send() {
  // Preset to a non-zero value, so the send counts as accepted only when the call writes 0 into
  // the reply.
  std::uint16_t reply = 0xFFFF;
  if (!m_prm.SendSignalSettings(m_copy, &reply) || reply != 0) return false;
  std::memcpy(m_prm.signal.bytes, m_copy.bytes, sizeof m_prm.signal.bytes);
  return true;
}
