#pragma once
// The operator controller's only way to the unit. A request goes out and its
// outcome comes back later, as an event to the result sink, never as a return
// value used on the spot: the link may sit behind a thread of its own.
#include <cstdint>

#include "device/command_blocks.h"

enum class ELinkOutcome {
  Accepted,  // delivered, reply word 0 (a motion command in a run: queued)
  Refused,   // delivered, the unit answered with a reply other than 0
  NotSent,   // the unit was not ready, the link busy or the transfer failed
};

struct SLinkResult {
  enum class ERequest { Motion, Depth };
  ERequest request = ERequest::Motion;
  std::uint32_t ticket = 0;  // as given with the request
  ELinkOutcome outcome = ELinkOutcome::NotSent;
};

class ILinkResultSink {
 public:
  virtual ~ILinkResultSink() = default;
  virtual void OnLinkResult(const SLinkResult& result) = 0;
};

class IOperateLink {
 public:
  virtual ~IOperateLink() = default;
  virtual void SetResultSink(ILinkResultSink* sink) = 0;
  // Request 0x89.
  virtual void SendMotion(const SMotionCommand& command, std::uint32_t ticket) = 0;
  // Request 0x81 with the unit's encoder setting and `depthUm` to take over.
  virtual void SendDepth(std::int32_t depthUm, std::uint32_t ticket) = 0;
};
