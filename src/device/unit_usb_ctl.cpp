/*
 * Implements the command exchange the device units share on top of IUnitTransfers, and reads
 * unitReady from the shared link state.
 */
#include "device/unit_usb_ctl.h"

#include "device/byte_order.h"
#include "device/link_context.h"
#include "platform/unit_ids.h"

CUnitUsbCtl::CUnitUsbCtl(CLinkContext& context, IUnitTransfers& transfers)
    : m_ctx(context), m_transfers(transfers) {}

bool CUnitUsbCtl::UnitReady() const { return m_ctx.link.unitReady; }

bool CUnitUsbCtl::RequestAck(std::uint8_t code, std::uint16_t& ack) {
  // Both are preset to 0xFFFF, so a failed request leaves a non-zero acknowledge; a successful one
  // is read big-endian.
  ack = 0xFFFF;
  std::uint8_t word[2] = {0xFF, 0xFF};
  if (!m_transfers.VendorRequest(code, word)) return false;
  ack = byte_order::LoadBe16(word);
  return true;
}

CUnitUsbCtl::SExchange CUnitUsbCtl::Exchange(std::uint8_t code, const std::uint8_t* data,
                                             std::size_t dataLength, std::uint8_t* reply,
                                             std::size_t replyLength) {
  SExchange result;
  result.requestOk = RequestAck(code, result.ack);
  // A non-zero acknowledge stops before any data is sent. Every early return leaves delivered
  // false.
  if (!result.requestOk || result.ack != 0) return result;
  if (dataLength > 0 && !m_transfers.BulkWrite(unit_endpoint::kCommandOut, data, dataLength)) {
    return result;
  }
  if (replyLength > 0) {
    std::size_t received = 0;
    if (!m_transfers.BulkRead(unit_endpoint::kReplyIn, reply, replyLength, received)) return result;
    if (received < replyLength) return result;
  }
  result.delivered = true;
  return result;
}
