#pragma once
// Developer mode's small panel of raw status words, "sys:%04X", "wch:%02X",
// "msr:%04X" on three lines in a sunken frame below the title band at the right
// (x = view width - panel width - 1, y = 39). Without developer mode it never
// shows and never refreshes.
//
//   CMiniDbgInfo panel(clock, developerMode, view);
//   panel.CreatePanel(viewClientWidth);       // at layout
//   panel.RefreshPanel(sys, wch, msrWord);    // every refresh; at most every 250 ms
#include <QWidget>
#include <optional>

#include "platform/clock.h"
#include "widgets/data_rect_sub.h"
#include "widgets/font_store.h"
#include "widgets/solo_crt_bitmap.h"

class CMiniDbgInfo : public QWidget {
  Q_OBJECT
 public:
  CMiniDbgInfo(const IClock& clock, bool developerMode, QWidget* parent = nullptr);

  bool CreatePanel(int viewClientWidth);
  void RefreshPanel(std::uint16_t sys, std::uint8_t wch, std::uint16_t msr);

  const QString& Text() const { return m_text; }
  const CSoloCrtBitmap& Panel() const { return m_bitmap; }
  QRect TextRect() const { return m_textRect; }

  static constexpr std::uint64_t kRefreshSpacingMs = 250;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const IClock& m_clock;
  bool m_developerMode;
  CFontStore m_fonts;
  CDataRectSub m_colours;
  const QFont* m_font = nullptr;
  CSoloCrtBitmap m_bitmap;
  QString m_text;
  QRect m_textRect;
  std::optional<std::uint64_t> m_lastRefresh;
};
