#include "service/service_link.h"

#include "app/main_frame.h"

// Gathers the frame's parameter unit, capture unit and link state as references.
SServiceLink SServiceLink::Of(CMainFrame& frame) {
  return SServiceLink{frame.ParameterUnit(), frame.CaptureUnit(), frame.Link().link};
}
