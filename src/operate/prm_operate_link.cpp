/*
 * Runs each request directly when there is no executor; otherwise it posts a copy of the arguments
 * to the executor. Either way the outcome is appended to m_results under the mutex. DeliverResults
 * later passes that list to the sink, so the sink hears outcomes only when its owner calls it.
 */
#include "operate/prm_operate_link.h"

#include "device/link_executor.h"
#include "device/unit_usb_prm.h"

namespace {

ELinkOutcome OutcomeOf(bool sent, std::uint16_t reply) {
  if (!sent) return ELinkOutcome::NotSent;
  return reply == 0 ? ELinkOutcome::Accepted : ELinkOutcome::Refused;
}

}  // namespace

void CPrmOperateLink::SendMotion(const SMotionCommand& command, std::uint32_t ticket) {
  if (m_exec == nullptr) return DoSendMotion(command, ticket);
  CPrmOperateLink* self = this;
  // A post the executor rejects is recorded as NotSent at once, so the ticket still gets an
  // answer.
  if (!m_exec->Post([self, command, ticket] { self->DoSendMotion(command, ticket); }))
    AddResult({SLinkResult::ERequest::Motion, ticket, ELinkOutcome::NotSent});
}

void CPrmOperateLink::SendDepth(std::int32_t depthUm, std::uint32_t ticket) {
  if (m_exec == nullptr) return DoSendDepth(depthUm, ticket);
  CPrmOperateLink* self = this;
  if (!m_exec->Post([self, depthUm, ticket] { self->DoSendDepth(depthUm, ticket); }))
    AddResult({SLinkResult::ERequest::Depth, ticket, ELinkOutcome::NotSent});
}

void CPrmOperateLink::DoSendMotion(const SMotionCommand& command, std::uint32_t ticket) {
  std::uint16_t reply = 0;  // a queued command has no reply
  const bool sent = m_prm.SendMotionCommand(command, &reply);
  AddResult({SLinkResult::ERequest::Motion, ticket, OutcomeOf(sent, reply)});
}

void CPrmOperateLink::DoSendDepth(std::int32_t depthUm, std::uint32_t ticket) {
  // Starts from the unit's stored depth block, so only the flags and the depth differ from it.
  SDepthBlock block = m_prm.depthBlock;
  block.flags = SDepthBlock::kSetDepth;
  block.depth = depthUm;
  // Preset so that a reply the call leaves unwritten reads as refused.
  std::uint16_t reply = 0xFFFF;
  const bool sent = m_prm.SendDepthBlock(block, &reply);
  AddResult({SLinkResult::ERequest::Depth, ticket, OutcomeOf(sent, reply)});
}

void CPrmOperateLink::AddResult(const SLinkResult& result) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_results.push_back(result);
}

bool CPrmOperateLink::ResultsWaiting() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_results.empty();
}

void CPrmOperateLink::DeliverResults() {
  // A sink may send again while it handles a result: take the list first.
  std::vector<SLinkResult> results;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The swap empties the member list while the lock is held only briefly. Results added during
    // delivery wait for the next call.
    results.swap(m_results);
  }
  for (const SLinkResult& result : results)
    if (m_sink != nullptr) m_sink->OnLinkResult(result);
}
