#pragma once
// The depth readout: the depth in metres with three decimals, truncated toward
// zero to whole millimetres, as "%.3f m " (with the trailing space).
//
//   CStaDepth depth(source, &depthLabel);  // source: the view's SStaSource
//   depth.Redraw();                        // paints unless the depth entry is open
//   depth.UpdateIfChanged();               // paints when the depth changed
//   SetEditing(true/false)                 // the view's depth entry opened / closed
#include <QString>

#include "widgets/sta_form_base.h"
#include "widgets/sta_inputs.h"

class CColorStrCtl;

class CStaDepth : public CStaFormBase {
 public:
  CStaDepth(const SStaSource& source, CColorStrCtl* text) : m_source(source), m_text(text) {}

  void SetEditing(bool editing) { m_editing = editing; }
  void Redraw() override;
  bool UpdateIfChanged() override;

  static QString DepthText(std::int32_t micrometres);

 private:
  void Paint();

  const SStaSource& m_source;
  CColorStrCtl* m_text;
  bool m_editing = false;
};
