#include "operate/prm_operate_link.h"

#include "device/unit_usb_prm.h"

namespace {

ELinkOutcome OutcomeOf(bool sent, std::uint16_t reply) {
  if (!sent) return ELinkOutcome::NotSent;
  return reply == 0 ? ELinkOutcome::Accepted : ELinkOutcome::Refused;
}

}  // namespace

void CPrmOperateLink::SendMotion(const SMotionCommand& command, std::uint32_t ticket) {
  std::uint16_t reply = 0;  // a queued command has no reply
  const bool sent = m_prm.SendMotionCommand(command, &reply);
  m_results.push_back({SLinkResult::ERequest::Motion, ticket, OutcomeOf(sent, reply)});
}

void CPrmOperateLink::SendDepth(std::int32_t depthUm, std::uint32_t ticket) {
  SDepthBlock block = m_prm.depthBlock;
  block.flags = SDepthBlock::kSetDepth;
  block.depth = depthUm;
  std::uint16_t reply = 0xFFFF;
  const bool sent = m_prm.SendDepthBlock(block, &reply);
  m_results.push_back({SLinkResult::ERequest::Depth, ticket, OutcomeOf(sent, reply)});
}

void CPrmOperateLink::DeliverResults() {
  // A sink may send again while it handles a result: take the list first.
  std::vector<SLinkResult> results;
  results.swap(m_results);
  for (const SLinkResult& result : results)
    if (m_sink != nullptr) m_sink->OnLinkResult(result);
}
