#pragma once
// The program's pictures (SVG sources in res/art, compiled in) and the
// picture sets of the screen's buttons and sprites.
//
//   RenderArt(":/art/x.svg")     the picture at its own pixel size (null when missing)
//   WithMask(image, mask)        the mask's coverage becomes the image's alpha
//   art::kRaise ... art::kSnap   the three pictures and the mask of each momentary button
//   art::kRunIdle/kRunRunning    frame around the depth readout (243 x 61), art::kRunMask
//   art::kLogo/kLogoMask         24 x 24 logo for the title band
//   art::kRodRaising/...         rod state pictures, 32 x 31
//   art::kBattBlue/kBattGrey     battery gauge backgrounds, 85 x 18
//   image buttons look up ":/art/NAME_G.svg", "_GM", "_X", "_XM" by name
#include <QImage>
#include <QString>

// Makes sure the compiled-in pictures are registered (safe to call often).
void InitArt();

// The pixel ratio pictures are rendered at: the application's device pixel ratio,
// so a display scaled by 2 gets pictures drawn from the SVG at twice the pixels.
qreal ArtPixelRatio();
// Rendered at ArtPixelRatio() (or `ratio`), carrying that ratio; its logical size is the SVG's.
QImage RenderArt(const QString& path);
QImage RenderArt(const QString& path, qreal ratio);
// Pictures with words come in the screen's language where a variant exists
// (":/art/LANG/NAME" for ":/art/NAME"); empty or "ja" is the pictures as drawn.
void SetArtLanguage(const QString& language);
QString ArtLanguage();
// The size a picture covers on screen, in logical pixels.
QSize LogicalSize(const QImage& image);
// Null when the sizes differ or either is null.
QImage WithMask(const QImage& image, const QImage& mask);

struct SMmtArt {
  const char* normal;
  const char* pressed;
  const char* disabled;
  const char* mask;
};

namespace art {
inline constexpr SMmtArt kRaise{":/art/raise_normal.svg", ":/art/raise_pressed.svg",
                                ":/art/raise_disabled.svg", ":/art/winch_mask.svg"};
inline constexpr SMmtArt kStop{":/art/stop_normal.svg", ":/art/stop_pressed.svg",
                               ":/art/stop_disabled.svg", ":/art/winch_mask.svg"};
inline constexpr SMmtArt kLower{":/art/lower_normal.svg", ":/art/lower_pressed.svg",
                                ":/art/lower_disabled.svg", ":/art/winch_mask.svg"};
inline constexpr SMmtArt kLevelUp{":/art/level_up_normal.svg", ":/art/level_up_pressed.svg",
                                  ":/art/level_up_disabled.svg", ":/art/level_mask.svg"};
inline constexpr SMmtArt kLevelDown{":/art/level_down_normal.svg", ":/art/level_down_pressed.svg",
                                    ":/art/level_down_disabled.svg", ":/art/level_mask.svg"};
inline constexpr SMmtArt kSnap{":/art/snap_normal.svg", ":/art/snap_pressed.svg",
                               ":/art/snap_disabled.svg", ":/art/snap_mask.svg"};

inline constexpr const char* kRunIdle = ":/art/run_idle.svg";
inline constexpr const char* kRunRunning = ":/art/run_running.svg";
inline constexpr const char* kRunMask = ":/art/run_mask.svg";
inline constexpr const char* kLogo = ":/art/logo.svg";
inline constexpr const char* kLogoMask = ":/art/logo_mask.svg";
inline constexpr const char* kRodRaising = ":/art/rod_raising.svg";
inline constexpr const char* kRodLowering = ":/art/rod_lowering.svg";
inline constexpr const char* kRodRest = ":/art/rod_rest.svg";
inline constexpr const char* kBattBlue = ":/art/batt_blue.svg";
inline constexpr const char* kBattGrey = ":/art/batt_grey.svg";
}  // namespace art
