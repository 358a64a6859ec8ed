#pragma once
// A minimal host for driving the simulated unit directly in tests: the three
// transfers of a command, status reads and capture pieces, all big-endian.
#include <array>
#include <cstdint>
#include <vector>

#include "sim/sim_unit.h"
#include "device/byte_order.h"

struct SimReply {
  bool ok = false;          // every transfer succeeded
  std::uint16_t ack = 0xFFFF;
  std::vector<std::uint8_t> reply;
  std::uint16_t Word() const { return reply.size() >= 2 ? byte_order::LoadBe16(reply.data()) : 0xFFFF; }
};

inline SimReply SimCommand(CSimUnit& unit, std::uint8_t code, const std::vector<std::uint8_t>& block,
                           std::size_t replyLength) {
  SimReply r;
  std::uint8_t ack[2] = {0xEE, 0xEE};
  if (!unit.Control(code, ack)) return r;
  r.ack = byte_order::LoadBe16(ack);
  if (r.ack != 0) return r;
  if (!block.empty() && !unit.BulkOut(0x01, block.data(), block.size())) return r;
  if (replyLength > 0) {
    r.reply.resize(replyLength);
    std::size_t got = 0;
    if (!unit.BulkIn(0x81, r.reply.data(), replyLength, got)) return r;
    r.reply.resize(got);
  }
  r.ok = true;
  return r;
}

// Motion command block: sub-command, speed at 4, run direction at 11, distance at 12.
inline std::vector<std::uint8_t> MotionBlock(std::uint8_t sub, std::uint16_t speed = 0,
                                             std::uint8_t runDirection = 0, std::int32_t distance = 0) {
  std::vector<std::uint8_t> b(16, 0);
  b[2] = sub == 5 ? 1 : 0;
  b[3] = sub;
  byte_order::StoreBe16(&b[4], speed);
  b[11] = runDirection;
  byte_order::StoreBe32(&b[12], static_cast<std::uint32_t>(distance));
  return b;
}

inline std::uint16_t SimMotion(CSimUnit& unit, const std::vector<std::uint8_t>& block) {
  return SimCommand(unit, 0x89, block, 2).Word();
}

// Reads the status record (and extension and ring during a measurement).
inline std::vector<std::uint8_t> SimStatus(CSimUnit& unit) {
  std::uint8_t ack[2];
  if (!unit.Control(0x1A, ack) || byte_order::LoadBe16(ack) != 0) return {};
  std::vector<std::uint8_t> buffer(65536);
  std::size_t got = 0;
  if (!unit.BulkIn(0x86, buffer.data(), buffer.size(), got)) return {};
  buffer.resize(got);
  return buffer;
}

// One capture piece into dst; false when any step failed or the unit was not ready.
inline bool SimCapturePiece(CSimUnit& unit, std::uint32_t offset, std::uint32_t length,
                            std::uint8_t position, std::uint8_t* dst) {
  std::uint8_t ack[2];
  if (!unit.Control(0x1B, ack) || byte_order::LoadBe16(ack) != 0) return false;
  std::uint8_t request[12] = {};
  byte_order::StoreBe32(request, offset);
  byte_order::StoreBe32(request + 4, length);
  byte_order::StoreBe16(request + 8, length < 512 ? 1 : length / 512);
  request[11] = position;
  if (!unit.BulkOut(0x01, request, 12)) return false;
  std::size_t got = 0;
  return unit.BulkIn(0x86, dst, length, got) && got == length;
}
