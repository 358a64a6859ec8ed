#pragma once
// IOperateLink over the parameter unit on the UI thread: each request runs at
// once (or is queued in a run) and its outcome waits in a list until
// DeliverResults hands it to the sink, so the controller sees the same events
// it will see from a link on its own thread.
#include <vector>

#include "operate/operate_link.h"

class CUnitUsbPrm;

class CPrmOperateLink final : public IOperateLink {
 public:
  explicit CPrmOperateLink(CUnitUsbPrm& prm) : m_prm(prm) {}

  void SetResultSink(ILinkResultSink* sink) override { m_sink = sink; }
  void SendMotion(const SMotionCommand& command, std::uint32_t ticket) override;
  void SendDepth(std::int32_t depthUm, std::uint32_t ticket) override;
  // Outcomes so far, oldest first, to the sink.
  void DeliverResults();
  bool ResultsWaiting() const { return !m_results.empty(); }

 private:
  CUnitUsbPrm& m_prm;
  ILinkResultSink* m_sink = nullptr;
  std::vector<SLinkResult> m_results;
};
