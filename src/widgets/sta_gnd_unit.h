#pragma once
// The ground-unit indicator: the background colour of the "制御装置" label
// tells the state of the link and the unit, first matching row wins:
//   link down (0,85,0) · not ready red · record invalid orange (255,128,0) ·
//   link stale yellow · sys bit 13* olive · sys bit 14* teal · sys bit 15 silver ·
//   developer mode and any of wch bits 2-4 magenta · otherwise green
//   (* counted only when sys bit 8 is set on a ready, valid, fresh link).
//
//   CStaGndUnit unit(source, &unitLabel, developerMode);
//   unit.Redraw(); unit.UpdateIfChanged();
#include <array>

#include "platform/color_ref.h"
#include "widgets/sta_form_base.h"
#include "widgets/sta_inputs.h"

class CColorStrCtl;

class CStaGndUnit : public CStaFormBase {
 public:
  CStaGndUnit(const SStaSource& source, CColorStrCtl* label, bool developerMode)
      : m_source(source), m_label(label), m_developerMode(developerMode) {}

  void Redraw() override;
  bool UpdateIfChanged() override;

  // The colour last painted.
  ColorRef Colour() const { return m_colour; }
  static ColorRef ColourFor(const SStaInputs& inputs, bool developerMode);

  static constexpr ColorRef kLinkDown = MakeColorRef(0, 85, 0);

 private:
  using Conditions = std::array<bool, 7>;
  static Conditions ConditionsOf(const SStaInputs& inputs);
  void Paint(ColorRef colour);

  const SStaSource& m_source;
  CColorStrCtl* m_label;
  bool m_developerMode;
  Conditions m_conditions{};
  ColorRef m_colour = kLinkDown;
};
