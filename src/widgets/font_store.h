#pragma once
// Process-wide font cache: a font is made once per description and shared.
// The cache lives from the first to the last CFontStore instance; windows
// hold an instance only to keep it alive.
#include <QFont>
#include <QString>

class QPaintDevice;

class CFontStore {
 public:
  CFontStore();
  virtual ~CFontStore();
  CFontStore(const CFontStore&) = delete;
  CFontStore& operator=(const CFontStore&) = delete;

  // The font of `tenthsOfPoint` in `face` for the device's resolution
  // (the screen's when device is null). The same request gives the same
  // object; a request that cannot be met gives the default GUI font.
  static const QFont* GetFont(const QPaintDevice* device, int tenthsOfPoint, const QString& face,
                              bool bold);
  // The font returned when a font cannot be made.
  static const QFont* Fallback();
  // Number of cached fonts (0 when no store is alive).
  static int CachedCount();

  // The program's face names map to installed fonts: "MS UI Gothic" and
  // "ＭＳ ゴシック" to Noto Sans CJK JP, "Arial" to Liberation Sans.
  static void InstallFaceSubstitutions();
};

// The screen's horizontal resolution in dots per inch.
int ScreenDpiX();

// A font size that keeps its pixel size when the display is scaled:
// unchanged at 96 dpi, else divided by dpi / 96 and truncated.
int ScaledPointSize(int tenthsOfPoint);
int ScaledPointSize(int tenthsOfPoint, int dpi);
