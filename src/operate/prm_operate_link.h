#pragma once
// IOperateLink over the parameter unit: each request is handed to the link
// (run at once without a link thread, or queued in a run) and its outcome
// waits in a list until DeliverResults hands it to the sink on the UI thread.
#include <mutex>
#include <vector>

#include "operate/operate_link.h"

class CUnitUsbPrm;
class ILinkExecutor;

class CPrmOperateLink final : public IOperateLink {
 public:
  // `exec` runs the requests on the link's side; null: at once, on the caller's thread.
  explicit CPrmOperateLink(CUnitUsbPrm& prm, ILinkExecutor* exec = nullptr) : m_prm(prm), m_exec(exec) {}

  void SetResultSink(ILinkResultSink* sink) override { m_sink = sink; }
  void SendMotion(const SMotionCommand& command, std::uint32_t ticket) override;
  void SendDepth(std::int32_t depthUm, std::uint32_t ticket) override;
  // Outcomes so far, oldest first, to the sink.
  void DeliverResults();
  bool ResultsWaiting() const;

 private:
  // On the link's side.
  void DoSendMotion(const SMotionCommand& command, std::uint32_t ticket);
  void DoSendDepth(std::int32_t depthUm, std::uint32_t ticket);
  void AddResult(const SLinkResult& result);

  CUnitUsbPrm& m_prm;
  ILinkExecutor* m_exec;
  ILinkResultSink* m_sink = nullptr;
  mutable std::mutex m_mutex;
  std::vector<SLinkResult> m_results;
};
