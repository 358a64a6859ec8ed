#pragma once
// Faults of the simulated unit, switched from code. A test sets a field, the
// unit consults it on the next transfer. Counted faults fire for the next N
// transfers (N > 0) or for every one (kEvery) until cleared.
#include <cstdint>

class CSimFaultCount {
 public:
  static constexpr int kEvery = -1;

  void Next(int n) { m_remaining = n; }
  void Always() { m_remaining = kEvery; }
  void Clear() { m_remaining = 0; }
  bool Armed() const { return m_remaining != 0; }
  int Remaining() const { return m_remaining; }
  // True when the fault applies to this transfer; consumes one count.
  bool Fire() {
    if (m_remaining == 0) return false;
    if (m_remaining > 0) --m_remaining;
    return true;
  }

 private:
  int m_remaining = 0;
};

struct CSimEndpointFaults {
  CSimFaultCount timeout;        // the transfer fails after the time-out, nothing moves
  CSimFaultCount shortTransfer;  // only half of the bytes move (at least 1 less than due)
};

struct CSimFaults {
  // Set by CSimUsbPort::Unplug/Plug: every transfer fails while unplugged.
  bool unplugged = false;

  // Identity reply carries another model code.
  bool wrongModel = false;
  std::uint16_t wrongModelCode = 0x0767;

  // Acknowledge words that refuse (control requests answer refuseWord).
  CSimFaultCount refuseAck;
  std::uint8_t refuseAckRequest = 0;  // 0: any request code, else only this one
  std::uint16_t refuseWord = 0x0001;

  // Reply words on 0x81 that refuse (the command arrived and was rejected: the unit does not act on it).
  CSimFaultCount refuseReply;
  std::uint8_t refuseReplyRequest = 0;  // 0: any command, else only this one

  // Per endpoint: the control endpoint, 0x01, 0x81, 0x86.
  CSimEndpointFaults control;
  CSimEndpointFaults out01;
  CSimEndpointFaults in81;
  CSimEndpointFaults in86;

  // Capture state request (0x1B) answers 1: not ready.
  CSimFaultCount captureNotReady;

  // The heartbeat stops changing.
  bool frozenHeartbeat = false;
  // Status records go out with a broken end marker.
  CSimFaultCount corruptStatus;
  // Lines produced faster than the host reads them: the next status read during
  // a measurement, after its first, finds this many extra new lines (then it falls back to 0).
  int lineBurst = 0;
  // The same on every status read during a measurement, until set back to 0.
  int lineFlood = 0;

  // Alarm bits the status record carries besides the unit's own: OR-ed into the
  // sys word (bits 13 to 15 light the ground-unit indicator), the wch byte
  // (bits 2 to 4), and the winch alarm word at offset 46.
  std::uint16_t sysBits = 0;
  std::uint8_t wchBits = 0;
  std::uint16_t winchAlarm = 0;

  // The encoder precision read (0x36) and status word 56 report this word
  // instead of the encoder step, as a unit with a damaged precision would.
  bool garbledPrecision = false;
  std::uint16_t garbledPrecisionWord = 0;

  // Faults of an endpoint address (0 = control); nullptr for an unused endpoint.
  CSimEndpointFaults* ForEndpoint(std::uint8_t ep) {
    switch (ep) {
      case 0x00: return &control;
      case 0x01: return &out01;
      case 0x81: return &in81;
      case 0x86: return &in86;
      default: return nullptr;
    }
  }
};
