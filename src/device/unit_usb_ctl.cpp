#include "device/unit_usb_ctl.h"

#include "device/byte_order.h"
#include "device/link_context.h"
#include "device/sys_usb.h"

namespace {
constexpr std::uint8_t kCommandOut = 0x01;
constexpr std::uint8_t kReplyIn = 0x81;
}  // namespace

CUnitUsbCtl::CUnitUsbCtl(CLinkContext& context) : m_ctx(context) {}

bool CUnitUsbCtl::UnitReady() const { return m_ctx.link.unitReady; }
bool CUnitUsbCtl::DeviceOpen() const { return m_ctx.DeviceOpen(); }

bool CUnitUsbCtl::RequestAck(std::uint8_t code, std::uint16_t& ack) {
  ack = 0xFFFF;
  if (m_ctx.holder == nullptr) return false;
  std::uint8_t word[2] = {0xFF, 0xFF};
  if (!m_ctx.holder->VendorRequest(code, word)) return false;
  ack = byte_order::LoadBe16(word);
  return true;
}

CUnitUsbCtl::SExchange CUnitUsbCtl::Exchange(std::uint8_t code, const std::uint8_t* data,
                                             std::size_t dataLength, std::uint8_t* reply,
                                             std::size_t replyLength) {
  SExchange result;
  result.requestOk = RequestAck(code, result.ack);
  if (!result.requestOk || result.ack != 0) return result;
  CSysUSB& holder = *m_ctx.holder;
  if (dataLength > 0 && !holder.BulkWrite(kCommandOut, data, dataLength)) return result;
  if (replyLength > 0) {
    std::size_t received = 0;
    if (!holder.BulkRead(kReplyIn, reply, replyLength, received)) return result;
    if (received < replyLength) return result;
  }
  result.delivered = true;
  return result;
}
