#pragma once
// What vorlx export gets from the label module (libvorlx_labels.so), the one part of vorlx that
// needs Qt: the label renderer and the label size. vorlx loads it only for export, so info and
// check start without Qt. Module and program are built together; the interface is plain C++.
#include "imaging/axis_text_renderer.h"

class IVorlxLabels {
 public:
  virtual ~IVorlxLabels() = default;
  virtual IAxisTextRenderer* Text() = 0;
  virtual int LabelWidth() const = 0;
  virtual int LabelHeight() const = 0;
};

// The module's one entry point: a new label source (the caller deletes it), or null when
// `reason` (of `size` bytes) says why not.
extern "C" IVorlxLabels* VorlxLabelsOpen(char* reason, int size);
inline constexpr const char kVorlxLabelsEntry[] = "VorlxLabelsOpen";
