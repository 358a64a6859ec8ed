/*
 * Turns each observed transfer into one JSON line in a stack buffer and writes it to the open
 * file, flushing after every line. The first failed write or flush marks the trace unhealthy, and
 * later transfers are dropped until Open succeeds again.
 */
#include "sim/sim_trace.h"

#include <algorithm>
#include <cinttypes>

namespace {
constexpr std::size_t kInlineBytes = 64;

const char* OpName(ESimOp op) {
  switch (op) {
    case ESimOp::Control: return "ctrl";
    case ESimOp::Out: return "out";
    case ESimOp::In: return "in";
    case ESimOp::Reset: return "reset";
  }
  return "?";
}
}  // namespace

CSimTrace::~CSimTrace() { Close(); }

bool CSimTrace::Open(const std::string& path) {
  Close();
  m_file = std::fopen(path.c_str(), "w");
  // Open resets the health flag, so a reopened trace starts writing again.
  m_healthy = m_file != nullptr;
  return m_file != nullptr;
}

void CSimTrace::Close() {
  if (m_file != nullptr) std::fclose(m_file);
  m_file = nullptr;
}

std::size_t CSimTrace::Format(const CSimTransfer& t, char* buffer) {
  int n = std::snprintf(buffer, kLineMax,
                        "{\"t\":%" PRIu64 ",\"op\":\"%s\",\"%s\":%u,\"len\":%zu,\"n\":%zu,\"ok\":%s",
                        t.timeMs, OpName(t.op), t.op == ESimOp::Control ? "req" : "ep",
                        unsigned{t.code}, t.length, t.moved, t.ok ? "true" : "false");
  // The fixed fields come from snprintf. Everything after them is appended by hand at pos, which
  // starts at the length snprintf reports.
  std::size_t pos = static_cast<std::size_t>(n);
  if (t.op != ESimOp::Reset) {
    static constexpr char kHex[] = "0123456789abcdef";
    const std::size_t shown = std::min(t.moved, kInlineBytes);
    // 100 bytes moved gives "head" with 128 hex characters (the first 64 bytes); 20 bytes moved
    // gives "data" with all 40.
    const char* key = t.moved <= kInlineBytes ? ",\"data\":\"" : ",\"head\":\"";
    for (const char* k = key; *k != '\0'; ++k) buffer[pos++] = *k;
    for (std::size_t i = 0; i < shown && t.data != nullptr; ++i) {
      buffer[pos++] = kHex[t.data[i] >> 4];
      buffer[pos++] = kHex[t.data[i] & 15];
    }
    buffer[pos++] = '"';
  }
  buffer[pos++] = '}';
  buffer[pos] = '\0';
  return pos;
}

void CSimTrace::OnTransfer(const CSimTransfer& transfer) {
  if (m_file == nullptr || !m_healthy) return;
  char line[kLineMax];
  const std::size_t n = Format(transfer, line);
  // The newline goes where the terminator was, and n + 1 bytes are written, so no terminator
  // reaches the file.
  line[n] = '\n';
  if (std::fwrite(line, 1, n + 1, m_file) != n + 1 || std::fflush(m_file) != 0) m_healthy = false;
}
