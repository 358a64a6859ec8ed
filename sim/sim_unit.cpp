/*
 * Plays the unit's side of the USB protocol. A control request is acknowledged and either fills a
 * reply for 0x81, selects what 0x86 returns, or arms a data block or capture request on 0x01.
 * BulkOut executes that block and leaves a reply word. BulkIn hands out the reply, the status
 * record with its line ring, or rendered frame bytes. Every entry point first advances the winch
 * to the clock, producing ring lines while measuring, and then consults the injected CSimFaults.
 * Recorded commands go into a fixed ring of history plus a table of the last command for each
 * code.
 */
#include "sim/sim_unit.h"

#include <algorithm>
#include <cstring>

#include "device/byte_order.h"

using byte_order::LoadBe16;
using byte_order::LoadBe32;
using byte_order::LoadBeS32;
using byte_order::StoreBe16;
using byte_order::StoreBe32;

namespace {

constexpr std::size_t kStatusBufferSize = 65536;
// This is the offset where the rendered image ends. DeliverCapture serves offsets at or past it
// from the frame information area instead.
constexpr std::size_t kFrameImageEnd = std::size_t{CSimCamera::kRows} * CSimCamera::kPitch;
constexpr std::uint16_t kAccepted = 0;
constexpr std::uint16_t kRefused = 1;
constexpr std::uint16_t kBadBlock = 2;
constexpr std::uint16_t kMaxEncoderStepUm = 10000;

// Data block length of each command that carries one; 0 for the others.
std::size_t DataLength(std::uint8_t code) {
  // A data block on 0x01 must have exactly this length, or the command is answered with kBadBlock.
  switch (code) {
    case 0x81: return 14;
    case 0x82: return 10;
    case 0x83: return 12;
    case 0x85: return 6;
    case 0x86: return 4;
    case 0x88: return 14;
    case 0x89: return 16;
    case 0x8B: return 6;
    case 0x8C: return 14;
    default: return 0;
  }
}

bool KnownRequest(std::uint8_t code) {
  switch (code) {
    // These codes carry no data block. Any other code is known only when DataLength gives it one.
    case 0x10: case 0x12: case 0x1A: case 0x1B: case 0x1C: case 0x36: case 0x37: return true;
    default: return DataLength(code) != 0;
  }
}

// A request filter of 0 matches every code.
bool Applies(std::uint8_t only, std::uint8_t code) { return only == 0 || only == code; }

}  // namespace

bool CSimUnit::IsKnownRequest(std::uint8_t code) { return KnownRequest(code); }

CSimUnit::CSimUnit(const IClock& clock)
    : m_clock(clock),
      m_startMs(clock.NowMs()),
      m_physicsMs(m_startMs),
      m_camera(std::make_unique<CSimCamera>()),
      m_status(new std::uint8_t[kStatusBufferSize]()),
      m_rowScratch(new std::uint8_t[CSimCamera::kPitch]) {
  // The camera starts from the default circle and signal arrays, so it agrees with the status
  // record before any command arrives.
  m_camera->SetSampleCircle(m_circle[3], m_circle[4], m_circle[5]);
  ApplySignal();
}

CSimUnit::~CSimUnit() = default;

std::uint64_t CSimUnit::ElapsedMs() const {
  const std::uint64_t now = m_clock.NowMs();
  return now > m_startMs ? now - m_startMs : 0;
}

void CSimUnit::Advance() {
  const std::uint64_t now = m_clock.NowMs();
  // Physics advances in 1 ms steps. Once the winch is at rest, the rest of the gap is skipped in
  // one go. If 250 ms passed while the winch moved, 250 steps run, and each one may produce lines.
  while (m_physicsMs < now) {
    if (m_winch.AtRest()) {
      m_physicsMs = now;
      break;
    }
    m_winch.Step(1.0);
    ++m_physicsMs;
    // Producing lines after every 1 ms step gives each crossed line depth its own line, in travel
    // order.
    if (m_measuring) ProduceLines();
  }
}

void CSimUnit::Protocol(const char* what) {
  ++m_protocolErrors;
  m_lastProtocolError = what;
}

// ---- control endpoint ------------------------------------------------------

bool CSimUnit::Control(std::uint8_t request, std::uint8_t reply[2]) {
  // Cleared first, so a call that succeeds reports no failure.
  m_lastFailure = ESimFailure::None;
  Advance();
  if (m_faults.unplugged) return Fail(ESimFailure::Gone);
  // The count includes requests that then time out or turn out to be unknown.
  ++m_requestCount[request];
  // A new request abandons whatever the previous one still expected.
  m_expectCode = 0;
  m_expectLength = 0;
  m_expectCapture = false;
  m_replyLength = 0;
  if (m_faults.control.timeout.Fire()) return Fail(ESimFailure::Timeout);
  if (!KnownRequest(request)) {
    Protocol("unknown request code");
    return Fail(ESimFailure::Stall);  // the firmware stalls requests it does not know
  }

  std::uint16_t ack = kAccepted;
  // The request filter is tested before Fire, so a request that does not match never uses up a
  // count set with Next(n).
  if (Applies(m_faults.refuseAckRequest, request) && m_faults.refuseAck.Armed() &&
      m_faults.refuseAck.Fire()) {
    ack = m_faults.refuseWord;
  } else {
    switch (request) {
      case 0x10: FillIdentity(); break;
      case 0x12:
        // The reply word for 0x12 is prepared here and delivered by the next read on 0x81.
        m_replyLength = 2;
        StoreBe16(m_reply.data(), kAccepted);
        if (Applies(m_faults.refuseReplyRequest, request) && m_faults.refuseReply.Armed() &&
            m_faults.refuseReply.Fire())
          StoreBe16(m_reply.data(), kRefused);
        break;
      case 0x1C: m_prepared = true; break;
      // 0x1A makes the next 0x86 read return the status record.
      case 0x1A: m_in86 = EIn86::Status; break;
      case 0x1B:
        // The not-ready acknowledge is 1, and no capture request is then expected on 0x01.
        if (m_faults.captureNotReady.Fire()) ack = 1;
        else m_expectCapture = true;
        break;
      case 0x36: FillEncoderPrecision(); break;
      case 0x37: FillEncoderState(); break;
      default:
        m_expectCode = request;
        m_expectLength = DataLength(request);
        break;
    }
  }
  StoreBe16(reply, ack);
  // The status and capture requests stay out of the history. A recorded request that carries a
  // block is completed by CompleteRecord when the block arrives.
  if (request != 0x1A && request != 0x1B) Record(request, nullptr, 0, ack);
  return true;
}

void CSimUnit::Record(std::uint8_t code, const std::uint8_t* data, std::size_t len,
                      std::uint16_t ack) {
  // Once the ring is full, the oldest slot is overwritten, and the count stays at kHistorySize.
  CSimCommand& c = m_history[m_historyNext];
  c = CSimCommand{};
  c.code = code;
  c.ack = ack;
  c.timeMs = ElapsedMs();
  m_historyNext = (m_historyNext + 1) % kHistorySize;
  m_historyCount = std::min(m_historyCount + 1, kHistorySize);
  // The data length stays 0 here; CompleteRecord sets it when the block arrives.
  if (data != nullptr) std::memcpy(c.data.data(), data, std::min(len, c.data.size()));
  m_lastByCode[code] = c;
  m_lastSeen[code] = true;
}

void CSimUnit::CompleteRecord(const std::uint8_t* data, std::size_t len, std::uint16_t reply) {
  // Only reached for a block whose request was the last one recorded: every later request clears
  // m_expectCode, including the unrecorded 0x1A and 0x1B.
  CSimCommand& c = m_history[(m_historyNext + kHistorySize - 1) % kHistorySize];
  c.length = static_cast<std::uint8_t>(std::min(len, c.data.size()));
  std::memcpy(c.data.data(), data, c.length);
  c.reply = reply;
  c.hasData = true;
  // The copy for this code was taken before the data arrived, so it is refreshed here.
  m_lastByCode[c.code] = c;
}

const CSimCommand* CSimUnit::LastCommand(std::uint8_t code) const {
  return m_lastSeen[code] ? &m_lastByCode[code] : nullptr;
}

std::size_t CSimUnit::HistoryCount() const { return m_historyCount; }

const CSimCommand& CSimUnit::History(std::size_t i) const {
  // For a ring of 8 slots with next = 2 and count = 5, first is 5: History(0) is slot 5 and
  // History(4) is slot 1.
  const std::size_t first = (m_historyNext + kHistorySize - m_historyCount) % kHistorySize;
  return m_history[(first + i) % kHistorySize];
}

void CSimUnit::ClearHistory() {
  // The entries themselves stay in place, but they can no longer be reached, and LastCommand
  // returns null for every code.
  m_historyCount = 0;
  m_historyNext = 0;
  m_lastSeen.fill(false);
}

void CSimUnit::FillIdentity() {
  m_replyLength = 6;
  StoreBe16(&m_reply[0], 0x0102);  // firmware version
  StoreBe16(&m_reply[2], m_faults.wrongModel ? m_faults.wrongModelCode : kModelCode);
  StoreBe16(&m_reply[4], 0x0001);
}

void CSimUnit::FillEncoderPrecision() {
  m_replyLength = 18;
  m_reply.fill(0);
  StoreBe16(&m_reply[0], m_encoderLead);
  StoreBe16(&m_reply[2], ReportedPrecision());
}

std::uint16_t CSimUnit::ReportedPrecision() const {
  return m_faults.garbledPrecision ? m_faults.garbledPrecisionWord : m_winch.EncoderStepUm();
}

void CSimUnit::FillEncoderState() {
  m_replyLength = 18;
  m_reply.fill(0);
  StoreBe32(&m_reply[2], static_cast<std::uint32_t>(m_winch.DepthUm()));
  StoreBe32(&m_reply[6], static_cast<std::uint32_t>(m_winch.SpeedUmPerS()));
  StoreBe32(&m_reply[10], static_cast<std::uint32_t>(m_winch.EncoderCounter()));
  m_reply[14] = WinchStatusByte();
  m_reply[15] = m_winch.Motion();
  StoreBe16(&m_reply[16], static_cast<std::uint16_t>(m_winch.MotorRpm()));
}

std::uint8_t CSimUnit::WinchStatusByte() const {
  // Bit 7 means driven and bit 6 means lowering. The winch alarm fault adds bit 2 through wchBits
  // in the status record.
  return static_cast<std::uint8_t>((m_winch.Driven() ? 0x80 : 0) |
                                   (m_winch.DirectionLowering() ? 0x40 : 0));
}

// ---- bulk OUT --------------------------------------------------------------

bool CSimUnit::BulkOut(std::uint8_t ep, const std::uint8_t* data, std::size_t len) {
  // Reset first, so a write that fails or stalls reports nothing accepted.
  m_lastOutAccepted = 0;
  m_lastFailure = ESimFailure::None;
  Advance();
  if (m_faults.unplugged) return Fail(ESimFailure::Gone);
  if (ep != 0x01) {
    Protocol("write to an endpoint the firmware does not read");
    // Writes to 0x02 and 0x04 are logged as protocol errors but accepted whole. Any other endpoint
    // stalls.
    if (ep != 0x02 && ep != 0x04) return Fail(ESimFailure::Stall);
    m_lastOutAccepted = len;
    return true;
  }
  // A timed-out block drops what was expected, so data resent without a new request counts as a
  // block without a request.
  if (m_faults.out01.timeout.Fire()) {
    m_expectCode = 0;
    m_expectCapture = false;
    return Fail(ESimFailure::Timeout);
  }
  // A halved block then fails the length check: a 14-byte 0x81 block arrives as 7 bytes and is
  // answered with kBadBlock.
  if (m_faults.out01.shortTransfer.Fire()) len /= 2;
  m_lastOutAccepted = len;

  // Control clears both expectations on every request, so at most one of them is set at a time.
  if (m_expectCapture) {
    m_expectCapture = false;
    return AcceptCaptureRequest(data, len);
  }
  if (m_expectCode == 0) {
    Protocol("data block without a request");
    return true;
  }
  const std::uint8_t code = m_expectCode;
  m_expectCode = 0;
  std::uint16_t replyWord;
  // A block of the wrong length still uses up the expectation and is recorded with its reply word.
  if (len != m_expectLength) {
    Protocol("data block of the wrong length");
    replyWord = kBadBlock;
  } else if (Applies(m_faults.refuseReplyRequest, code) && m_faults.refuseReply.Armed() &&
             m_faults.refuseReply.Fire()) {
    replyWord = kRefused;  // a refused command leaves the unit as it was
  } else {
    replyWord = Execute(code, data);
  }
  CompleteRecord(data, len, replyWord);
  SetReply16(replyWord);
  return true;
}

void CSimUnit::SetReply16(std::uint16_t word) {
  StoreBe16(m_reply.data(), word);
  m_replyLength = 2;
}

bool CSimUnit::AcceptCaptureRequest(const std::uint8_t* data, std::size_t len) {
  if (len != 12) {
    Protocol("capture request of the wrong length");
    m_in86 = EIn86::None;
    return true;
  }
  CSimCaptureRequest r;
  r.offset = LoadBe32(data);
  r.length = LoadBe32(data + 4);
  r.blocks = LoadBe16(data + 8);
  r.position = data[11];
  m_capture = r;
  // Comparing length against size minus offset, rather than adding offset and length, keeps the
  // test from wrapping in 32 bits.
  if (r.length == 0 || r.offset >= kFrameMemorySize || r.length > kFrameMemorySize - r.offset ||
      r.position > 2) {
    Protocol("capture request outside the frame memory");
    m_in86 = EIn86::None;
    return true;
  }
  // The block count must equal length rounded up to 512: 1000 bytes need 2 blocks, and both 1 and
  // 3 are flagged. A mismatch is only logged, and the capture goes ahead.
  if (std::size_t{r.blocks} * 512 < r.length || (r.blocks > 1 && std::size_t(r.blocks - 1) * 512 >= r.length))
    Protocol("capture request block count does not match its length");
  // Position 2 starts a new frame at the winch's current wall row. The other positions read the
  // frame already prepared.
  if (r.position == 2) {
    ++m_frameCount;
    m_frameRow = CSimCamera::WallRowAt(m_winch.PositionUm());
    m_camera->Prepare(m_frameRow);
  }
  m_in86 = EIn86::Capture;
  return true;
}

std::uint16_t CSimUnit::Execute(std::uint8_t code, const std::uint8_t* d) {
  switch (code) {
    case 0x81: {
      // The unit counts with the step it is sent, right or wrong; 0 leaves it as it is.
      const std::uint16_t step = LoadBe16(d + 8);
      // A step above 10 000 µm refuses the whole command, so no depth preset is applied either.
      if (step > kMaxEncoderStepUm) return kRefused;
      // Bit 0 of the word at offset 2 selects the depth preset. While measuring, line production
      // restarts from the preset depth, so lines are not produced for the jump.
      if (LoadBe16(d + 2) & 1) {
        m_depthPreset = LoadBeS32(d + 4);
        m_winch.SetDepth(m_depthPreset);
        if (m_measuring) m_lastLineDepth = m_depthPreset;
      }
      if (step != 0 && step != m_winch.EncoderStepUm()) {
        m_winch.SetEncoderStep(step);
        AnnounceEncoderChange();
      }
      return kAccepted;
    }
    case 0x82: {
      const auto step = static_cast<std::int16_t>(LoadBe16(d + 8));
      // The step is read as signed, so words of 0x8000 and above are refused just like 0.
      if (step <= 0) return kRefused;
      std::memcpy(m_msrParams.data(), d, m_msrParams.size());
      m_lineStepUm = step;
      return kAccepted;
    }
    case 0x83: {
      // Any circle is taken; the view decides whether it can show it. A new
      // stamp announces it to the host.
      std::array<std::uint16_t, 6> c;
      for (int i = 0; i < 6; ++i) c[i] = LoadBe16(d + 2 * i);
      // The stamp sent by the host is ignored and replaced by the one after the current stamp.
      c[0] = NextStamp(m_circle[0]);
      SetSampleCircle(c);
      return kAccepted;
    }
    case 0x85: {
      // Bytes 0–1 of the signal record are its stamp. Only the rest is copied from the host.
      const std::uint16_t stamp = NextStamp(LoadBe16(m_signal.data()));
      std::memcpy(m_signal.data() + 2, d + 2, m_signal.size() - 2);
      StoreBe16(m_signal.data(), stamp);
      ApplySignal();
      return kAccepted;
    }
    case 0x86: {
      const std::uint16_t precision = LoadBe16(d + 2);
      if (precision == 0 || precision > kMaxEncoderStepUm) return kRefused;
      m_encoderLead = LoadBe16(d);
      m_winch.SetEncoderStep(precision);
      AnnounceEncoderChange();
      return kAccepted;
    }
    case 0x88: {
      std::memcpy(m_msrControl.data(), d, m_msrControl.size());
      // The run word is at offset 10. Stopping only clears the flag; the ring and the line total
      // stay as they are.
      const bool run = LoadBe16(d + 10) != 0;
      if (run && !m_measuring) StartMeasurement();
      if (!run) m_measuring = false;
      return kAccepted;
    }
    case 0x89: return Motion(d);
    case 0x8B:
      m_winch.ResetCounter();
      m_depthPreset = 0;
      if (m_measuring) m_lastLineDepth = 0;
      return kAccepted;
    case 0x8C:
      return m_winch.MeasureDistance(d[8], LoadBe16(d + 10), LoadBe16(d + 12), LoadBe16(d + 6));
    default: return kRefused;
  }
}

std::uint16_t CSimUnit::Motion(const std::uint8_t* d) {
  // Byte 3 selects the motion; any other value is refused.
  switch (d[3]) {
    case 1: return m_winch.Stop();
    case 2: return m_winch.DirectControl();
    case 3: return m_winch.SelectDirection(true);
    case 4: return m_winch.SelectDirection(false);
    case 5:
      if (d[2] != 1) Protocol("set-speed command without its marker byte");
      return m_winch.SetSpeed(LoadBe16(d + 4));
    case 8: return m_winch.Run(d[11], LoadBe16(d + 4));
    case 16: return m_winch.MoveBy(LoadBeS32(d + 12));
    default: return kRefused;
  }
}

void CSimUnit::AnnounceEncoderChange() {
  // The stamp skips 0 when it wraps, just as NextStamp does.
  if (++m_encoderStamp == 0) m_encoderStamp = 1;
}

std::uint16_t CSimUnit::NextStamp(std::uint16_t stamp) {
  // 0 is what a host holds before it took anything: never announce it.
  return stamp == 0xFFFF ? 1 : static_cast<std::uint16_t>(stamp + 1);
}

void CSimUnit::ApplySignal() { m_camera->SetSignal(m_signal[3], m_signal[4], m_signal[5]); }

void CSimUnit::SetSignalRecord(const std::array<std::uint8_t, 6>& signal) {
  m_signal = signal;
  ApplySignal();
}

void CSimUnit::SetSampleCircle(const std::array<std::uint16_t, 6>& circle) {
  m_circle = circle;
  m_camera->SetSampleCircle(circle[3], circle[4], circle[5]);
}

// ---- bulk IN ---------------------------------------------------------------

bool CSimUnit::BulkIn(std::uint8_t ep, std::uint8_t* data, std::size_t len, std::size_t& received) {
  received = 0;
  m_lastFailure = ESimFailure::None;
  Advance();
  if (m_faults.unplugged) return Fail(ESimFailure::Gone);
  if (ep == 0x88) return Fail(ESimFailure::Timeout);  // never has data
  CSimEndpointFaults* faults = m_faults.ForEndpoint(ep);
  // Endpoints without faults, and the OUT endpoint 0x01, stall.
  if (faults == nullptr || ep == 0x01) return Fail(ESimFailure::Stall);
  if (ep == 0x81) {
    // Nothing to answer: the unit NAKs until the host gives up.
    if (m_replyLength == 0 || faults->timeout.Fire()) {
      m_replyLength = 0;
      return Fail(ESimFailure::Timeout);
    }
    std::size_t n = std::min(len, m_replyLength);
    // An 18-byte encoder reply read into 64 bytes gives 9 bytes when shortened.
    if (faults->shortTransfer.Fire()) n /= 2;
    std::memcpy(data, m_reply.data(), n);
    m_replyLength = 0;
    received = n;
    return true;
  }
  // The selection is cleared before anything else, so each 0x1A or capture request is answered by
  // at most one read, and one that times out is lost.
  const EIn86 pending = m_in86;
  m_in86 = EIn86::None;
  if (pending == EIn86::None || faults->timeout.Fire()) return Fail(ESimFailure::Timeout);
  const bool shortened = faults->shortTransfer.Fire();
  if (pending == EIn86::Status) {
    const std::size_t size = BuildStatus();
    std::size_t n = std::min(len, size);
    if (shortened) n /= 2;
    std::memcpy(data, m_status.get(), n);
    received = n;
    return true;
  }
  // The read is capped at the requested capture length. Bytes not read in this call cannot be read
  // later, because m_in86 is already cleared.
  std::size_t n = std::min<std::size_t>(len, m_capture.length);
  if (shortened) n /= 2;
  DeliverCapture(data, n);
  received = n;
  return true;
}

void CSimUnit::DeliverCapture(std::uint8_t* data, std::size_t n) {
  // Lines made since the frame started may have pushed its wall rows out of the cache.
  m_camera->Prepare(m_frameRow);
  std::size_t done = 0;
  while (done < n) {
    const std::size_t pos = m_capture.offset + done;
    // Past the image, bytes are zero up to kFrameInfoOffset, followed by the big-endian frame
    // count.
    if (pos >= kFrameImageEnd) {
      // Beyond the image: zeros, and the frame information (the frame count).
      std::uint8_t info[4];
      StoreBe32(info, m_frameCount);
      for (; done < n; ++done) {
        const std::size_t p = m_capture.offset + done;
        data[done] = p >= kFrameInfoOffset ? info[p - kFrameInfoOffset] : 0;
      }
      break;
    }
    const int row = static_cast<int>(pos / CSimCamera::kPitch);
    const std::size_t within = pos % CSimCamera::kPitch;
    const std::size_t chunk = std::min(CSimCamera::kPitch - within, n - done);
    // Whole aligned rows are rendered straight into the output. A partial row is rendered into
    // scratch and only its needed part is copied.
    if (within == 0 && chunk == CSimCamera::kPitch) {
      m_camera->RenderRow(row, m_frameRow, data + done);
    } else {
      m_camera->RenderRow(row, m_frameRow, m_rowScratch.get());
      std::memcpy(data + done, m_rowScratch.get() + within, chunk);
    }
    done += chunk;
  }
}

void CSimUnit::ResetPipe(std::uint8_t ep) {
  Advance();
  if (ep == 0x86) m_in86 = EIn86::None;
  if (ep == 0x81) m_replyLength = 0;
  if (ep == 0x01) {
    m_expectCode = 0;
    m_expectCapture = false;
  }
}

// ---- status record and line ring -------------------------------------------

std::size_t CSimUnit::BuildStatus() {
  ++m_statusReads;
  // With the heartbeat frozen, it still leaves 0 once, so the first read shows 1. When counting,
  // it skips 0 on wrap.
  if (!m_faults.frozenHeartbeat || m_heartbeat == 0) {
    if (++m_heartbeat == 0) m_heartbeat = 1;
  }
  if (m_measuring && m_runRingRead) {
    // Extra lines repeat the last depth: the host sees more lines than steps. Not before the
    // host has read the run's ring once: a real unit's lines come with travel, and the host
    // tells a run's first lines from those of the run before by the travel since the start.
    const int extra = std::max(m_faults.lineBurst, 0) + std::max(m_faults.lineFlood, 0);
    m_faults.lineBurst = 0;
    for (int i = 0; i < extra; ++i) ProduceLine(m_lastLineDepth);
  }
  // Extras are added only from the second status read of a run onward.
  m_runRingRead = m_measuring;
  std::uint8_t* s = m_status.get();
  std::memset(s, 0, kStatusSize);
  StoreBe16(s + 0, m_measuring ? 0x1002 : 0x1001);
  StoreBe16(s + 2, 0xC33C);
  StoreBe16(s + 4, m_heartbeat);
  StoreBe32(s + 6, static_cast<std::uint32_t>(m_winch.DepthUm()));
  StoreBe32(s + 10, static_cast<std::uint32_t>(m_winch.SpeedUmPerS()));
  StoreBe32(s + 14, static_cast<std::uint32_t>(m_winch.EncoderCounter()));
  // The sys word is 0x0100, with the winch motion shifted into bit 10 and up, ORed with the fault
  // bits.
  StoreBe16(s + 22, 0x0100 | (std::uint32_t{m_winch.Motion()} << 10) | m_faults.sysBits);
  s[26] = WinchStatusByte() | m_faults.wchBits;
  StoreBe16(s + 28, m_winch.DriveRpm());
  StoreBe16(s + 42, static_cast<std::uint16_t>(m_winch.MotorRpm()));
  StoreBe16(s + 46, m_faults.winchAlarm);
  // Bytes 48 and up mean different things depending on whether a run is in progress.
  if (!m_measuring) {
    // Layout A: encoder block, signal record, sample circle.
    StoreBe16(s + 48, m_encoderStamp);
    StoreBe32(s + 52, static_cast<std::uint32_t>(m_depthPreset));
    StoreBe16(s + 56, ReportedPrecision());
    StoreBe16(s + 58, 1);
    std::memcpy(s + 62, m_signal.data(), m_signal.size());
    for (int i = 0; i < 6; ++i) StoreBe16(s + 68 + 2 * i, m_circle[i]);
  } else {
    // Layout B: run bytes.
    std::memcpy(s + 48, m_msrParams.data() + 2, 2);
    StoreBe16(s + 50, static_cast<std::uint32_t>(m_lineStepUm));
    StoreBe32(s + 52, m_linesTotal);
    StoreBe32(s + 56, static_cast<std::uint32_t>(m_runStartDepth));
    s[60] = m_winch.Motion();
  }
  // A corrupt record changes only the low byte of the end marker at offset 90.
  StoreBe16(s + 90, m_faults.corruptStatus.Fire() ? 0xA55B : 0xA55A);
  if (!m_measuring) return kStatusSize;
  std::uint8_t* e = s + kStatusSize;
  StoreBe16(e + 0, 0x0001);
  StoreBe16(e + 2, kRingSlots);
  // This is the slot the next line goes into: 130 lines with 128 slots gives 2.
  StoreBe16(e + 4, m_linesTotal % kRingSlots);
  StoreBe32(e + 6, m_linesTotal);
  StoreBe32(e + 10, static_cast<std::uint32_t>(m_lineStepUm));
  StoreBe16(e + 14, 0x3CC3);
  // While measuring, the longer kRunStatusSize is returned, so a read copies more of the same
  // buffer.
  return kRunStatusSize;
}

void CSimUnit::StartMeasurement() {
  m_measuring = true;
  m_runRingRead = false;
  // m_lineTotalRestarts decides whether the line count and its ring positions begin again at 0 for
  // each run.
  if (m_lineTotalRestarts) m_linesTotal = 0;
  m_runStartDepth = m_winch.DepthUm();
  m_lastLineDepth = m_runStartDepth;
  // The ring is zeroed, so slots from an earlier run never show up in this one.
  std::memset(m_status.get() + kStatusSize + kExtensionSize, 0, kRingSlots * kSlotSize);
}

void CSimUnit::ProduceLines() {
  const std::int32_t depth = m_winch.DepthUm();
  // With a step of 1000, last at 5000 and depth at 7300, lines are made at 6000 and 7000, and last
  // becomes 7000. The second loop does the same for upward travel.
  while (depth - m_lastLineDepth >= m_lineStepUm) {
    m_lastLineDepth += m_lineStepUm;
    ProduceLine(m_lastLineDepth);
  }
  while (m_lastLineDepth - depth >= m_lineStepUm) {
    m_lastLineDepth -= m_lineStepUm;
    ProduceLine(m_lastLineDepth);
  }
}

void CSimUnit::ProduceLine(std::int32_t depthUm) {
  std::uint8_t* slot = m_status.get() + kStatusSize + kExtensionSize +
                       std::size_t(m_linesTotal % kRingSlots) * kSlotSize;
  // The slot index is the total modulo the slot count. The line's own number is stored as the low
  // 16 bits of the total.
  StoreBe16(slot + 0, m_linesTotal & 0xFFFF);
  std::memcpy(slot + 2, m_msrParams.data() + 2, 2);
  StoreBe16(slot + 4, static_cast<std::uint32_t>(m_lineStepUm));
  StoreBe32(slot + 6, static_cast<std::uint32_t>(depthUm));
  // The image comes from the winch's current position even when depthUm repeats an earlier depth,
  // as burst lines do.
  m_camera->RenderLine(CSimCamera::WallRowAt(m_winch.PositionUm()), slot + 10);
  ++m_linesTotal;
}

const std::uint8_t* CSimUnit::RingSlot(int i) const {
  return m_status.get() + kStatusSize + kExtensionSize + std::size_t(i) * kSlotSize;
}
