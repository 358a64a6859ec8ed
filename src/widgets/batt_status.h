#pragma once
// The PC's own battery, 85 x 18 at the top right of the screen: a battery
// whose face reads "AC" on mains power or shows the charge (red below 10 %,
// yellow below 30 %, green, filled from the right), grey when unknown, and the
// percentage in white on a strip beside it (blue strip until the view first
// re-selects the background, grey after that).
//
//   CBattStatus battery(view); battery.Place(screenWidth - 133, 10);
//   battery.RenderGauge();              // once at layout
//   battery.UpdatePower(ReadPowerStatus());   // re-renders and shows on a change
//   battery.SelectBackground();         // unit ready, device lost, run start/end
#include <QWidget>

#include "platform/power_status.h"
#include "widgets/crt_bitmap.h"
#include "widgets/font_store.h"

class CBattStatus : public QWidget {
  Q_OBJECT
 public:
  explicit CBattStatus(QWidget* parent = nullptr);

  void Place(int x, int y) { move(x, y); }
  void UpdatePower(const PowerStatus& status);
  void RenderGauge();
  void SelectBackground();

  const PowerStatus& Power() const { return m_power; }
  bool GreyStrip() const { return m_useGrey; }
  const CSoloCrtBitmap& Gauge() const { return m_work; }

  static constexpr int kWidth = 85;
  static constexpr int kHeight = 18;
  static const QRect kGaugeRect;  // over the battery's face

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CFontStore m_fonts;
  CCrtBitmap m_blue;
  CCrtBitmap m_grey;
  CSoloCrtBitmap m_work;
  bool m_useGrey = false;
  PowerStatus m_power;
};
