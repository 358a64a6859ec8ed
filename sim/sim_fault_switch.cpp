/*
 * Maps each ESimFault onto its effect: unplugging or replugging the port, a counted or flag field
 * of the unit's CSimFaults, or a PC power flag. For every fault it remembers whether it is on and
 * which setting it was switched on with. Set is the one entry point that changes anything. IsOn
 * and Setting only read back that remembered state, starting from each fault's default setting.
 */
#include "sim/sim_fault_switch.h"

#include "sim/sim_usb_port.h"

namespace {

// A counted fault switched on from here fires on every transfer until it is switched off, not for
// a set number of transfers.
void SetCount(CSimFaultCount& count, bool on) {
  if (on)
    count.Always();
  else
    count.Clear();
}

constexpr std::uint8_t kEndpoints[] = {0x00, 0x01, 0x81, 0x86};
constexpr std::uint8_t kWinchAlarmBit = 0x04;  // wch bit 2

}  // namespace

std::array<SSimFaultSetting, kSimFaultCount> CSimFaultSwitch::Defaults() {
  std::array<SSimFaultSetting, kSimFaultCount> settings{};
  // This relies on the ESimFault values running without gaps from 0 to kSimFaultCount - 1.
  for (int i = 0; i < kSimFaultCount; ++i) settings[i] = DefaultSimFaultSetting(static_cast<ESimFault>(i));
  return settings;
}

bool CSimFaultSwitch::IsOn(ESimFault fault) const { return m_on[static_cast<std::size_t>(fault)]; }

SSimFaultSetting CSimFaultSwitch::Setting(ESimFault fault) const {
  return m_settings[static_cast<std::size_t>(fault)];
}

void CSimFaultSwitch::Set(const SSimFaultSetting& setting, bool on) {
  const auto index = static_cast<std::size_t>(setting.fault);
  // A fault on with one value and switched with another: the old one goes first.
  if (on && m_on[index] && !(m_settings[index] == setting)) Set(m_settings[index], false);
  if (on && !m_on[index]) ++m_switchedOn;
  m_on[index] = on;
  if (on) m_settings[index] = setting;

  // Off undoes what on did: one setting of a fault is on at a time.
  CSimFaults& f = m_port.Unit().Faults();
  // When switching off, the stored setting is used, not the argument's value, so off always undoes
  // exactly what the last on did.
  const std::uint16_t value = m_settings[index].value;
  switch (setting.fault) {
    case ESimFault::Unplug:
      if (on)
        m_port.Unplug();
      else
        m_port.Plug();
      break;
    case ESimFault::Refuse:
      SetCount(f.refuseAck, on);
      f.refuseAckRequest = static_cast<std::uint8_t>(value);
      break;
    case ESimFault::Reject:
      SetCount(f.refuseReply, on);
      f.refuseReplyRequest = static_cast<std::uint8_t>(value);
      break;
    case ESimFault::Timeout:
      // kAllEndpoints matches all four addresses, and a single address matches only itself.
      // ForEndpoint returns non-null for each of these four.
      for (std::uint8_t ep : kEndpoints)
        if (value == SSimFaultSetting::kAllEndpoints || value == ep) SetCount(f.ForEndpoint(ep)->timeout, on);
      break;
    case ESimFault::ShortReads:
      // An address outside the four gets no CSimEndpointFaults from ForEndpoint, so nothing is
      // switched.
      if (CSimEndpointFaults* ep = f.ForEndpoint(static_cast<std::uint8_t>(value))) SetCount(ep->shortTransfer, on);
      break;
    case ESimFault::FrozenHeartbeat: f.frozenHeartbeat = on; break;
    case ESimFault::CorruptStatus: SetCount(f.corruptStatus, on); break;
    case ESimFault::FastLines: f.lineFlood = on ? value : 0; break;
    case ESimFault::CaptureNotReady: SetCount(f.captureNotReady, on); break;
    case ESimFault::WrongModel: f.wrongModel = on; break;
    case ESimFault::WinchAlarm:
      f.winchAlarm = on ? value : 0;
      // Only bit 2 is set or cleared here; other bits of wchBits are kept.
      f.wchBits = static_cast<std::uint8_t>(on ? (f.wchBits | kWinchAlarmBit) : (f.wchBits & ~kWinchAlarmBit));
      break;
    case ESimFault::MainsOff: m_power.mainsOff = on; break;
    case ESimFault::BatteryLow: m_power.batteryLow = on; break;
  }
}
