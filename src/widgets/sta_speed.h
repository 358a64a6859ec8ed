#pragma once
// The rod speed readout with its speed bar, and the motor speed readout
// (developer mode only). The widget itself is the bar: place it with PlaceBar
// on the layout's bar rectangle (it shrinks by 2 pixels on every side).
//
//   CStaSpeed speed(source, clock, developerMode, view);
//   speed.Bind(&speedLabel, &motorLabel); speed.PlaceBar(QRect(397, 677, 241, 39));
//   speed.SetSpeedRange(fullScaleUmPerS, warnPercent);   // at the first refresh
//   speed.Redraw();            // restarts sampling, shows the unit's speed (no bar paint)
//   speed.UpdateIfChanged();   // samples, paints the bar on a sample or motor change,
//                              // shows the motor speed when it changed
//   SampleSpeed / PaintBar / ShowMotorSpeed(forced) / SetRunMode(bool) one by one
// Run mode: the rod speed as a share of full scale, green below the warning
// level, yellow from it, red frame from 100 %, "*** %" from 1000 %. Idle: the
// motor speed as a share of 1100 rpm in amber, no text at 0.
#include <QWidget>
#include <string>

#include "platform/clock.h"
#include "platform/color_ref.h"
#include "widgets/rod_speed.h"
#include "widgets/solo_crt_bitmap.h"
#include "widgets/sta_form_base.h"
#include "widgets/sta_inputs.h"

class CColorStrCtl;

class CStaSpeed : public QWidget, public CStaFormBase {
  Q_OBJECT
 public:
  CStaSpeed(const SStaSource& source, const IClock& clock, bool developerMode,
            QWidget* parent = nullptr);

  void Bind(CColorStrCtl* speedText, CColorStrCtl* motorText);
  // The layout's bar rectangle; the bar takes it shrunk by 2 on every side.
  void PlaceBar(const QRect& layout);
  void SetSpeedRange(std::int32_t fullScaleUmPerS, std::int32_t warnPercent);
  void SetRunMode(bool running) { m_runMode = running; }

  void Redraw() override;
  bool UpdateIfChanged() override;
  bool SampleSpeed();
  void ShowSpeed(std::int32_t umPerS);
  void PaintBar();
  void ShowMotorSpeed(bool forced);

  std::int32_t Percent() const { return m_percent; }
  std::int32_t MotorPercent() const { return m_motorPercent; }
  std::int32_t FullScale() const { return m_fullScale; }
  int BarWidth() const { return m_barRight; }
  const QString& BarText() const { return m_barText; }
  const CSoloCrtBitmap& Bar() const { return m_bitmap; }

  static constexpr ColorRef kGrey = MakeColorRef(128, 128, 128);
  static constexpr ColorRef kGreen = MakeColorRef(0, 255, 0);
  static constexpr ColorRef kYellow = MakeColorRef(255, 255, 0);
  static constexpr ColorRef kRed = MakeColorRef(255, 0, 0);
  static constexpr ColorRef kAmber = MakeColorRef(255, 191, 0);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const SStaSource& m_source;
  bool m_developerMode;
  CRodSpeed m_rod;
  CSoloCrtBitmap m_bitmap;
  CColorStrCtl* m_speedText = nullptr;
  CColorStrCtl* m_motorText = nullptr;
  QString m_barText;
  std::int32_t m_fullScale = 0;  // mm/min
  std::int32_t m_percent = 0;
  std::int32_t m_warnPercent = 80;
  std::int32_t m_motorPercent = 0;
  int m_barRight = 0;  // bar length in pixels from the left edge
  bool m_runMode = false;
};
