/*
 * Holds the injected services and routes output: posts to the main frame are dropped until a frame
 * is set, and trace text goes to the sink along with its context.
 */
#include "device/link_context.h"

#include <cstdio>

namespace {
void TraceToStderr(void*, const char* text) { std::fputs(text, stderr); }
}  // namespace

CLinkContext::CLinkContext(IUsbPort& port, IClock& clock, ICommandPoster& poster, IWaiter& waiter)
    : port(port), clock(clock), poster(poster), waiter(waiter), m_traceSink(&TraceToStderr) {}

void CLinkContext::PostToMainFrame(std::uint32_t command) {
  if (m_mainFrame != nullptr) poster.Post(m_mainFrame, command);
}

void CLinkContext::SetTraceSink(TraceSink sink, void* sinkContext) {
  // A null sink falls back to standard error, so Trace always has a function to call.
  m_traceSink = sink != nullptr ? sink : &TraceToStderr;
  m_traceContext = sinkContext;
}

void CLinkContext::Trace(const char* text) { m_traceSink(m_traceContext, text); }
