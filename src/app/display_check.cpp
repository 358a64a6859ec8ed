/*
 * Turns measured display figures into a verdict and message for the main frame's start-up check.
 * CheckDisplay derives the logical size with LogicalDisplayOf. For a too-small or very wide
 * display it joins a translated headline, CurrentSizeText and RecommendationText over the offered
 * modes. DispWidAfterAnswer gives the value to store after the Yes/No answer, and CheckDisplay
 * reads that value back as dispWid at the next start.
 */
#include "app/display_check.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui_text.h"

namespace {

// `format` is a visible text: translated first, its conversions kept (the
// translation test checks them).
std::string Format(const char* format, int a, int b, int c = 0) {
  // Output longer than the buffer is cut short by snprintf, and a format with only two conversions
  // ignores the third argument.
  char text[320];
  std::snprintf(text, sizeof text, UiText("DisplayCheck", format).c_str(), a, b, c);
  return text;
}

}  // namespace

LogicalDisplay LogicalDisplayOf(const DisplayMetrics& metrics) {
  LogicalDisplay logical;
  const int dpi = metrics.dpi > 0 ? metrics.dpi : 96;
  // For example, 144 dpi gives scale 150, so 2880 x 1620 pixels become 1920 x 1080 logical, while
  // 120 dpi gives 125, so 1920 x 1080 pixels become 1536 x 864 and fail the check below.
  logical.scale = dpi * 100 / 96;
  if (logical.scale <= 0) logical.scale = 100;
  logical.width = metrics.pixelWidth * 100 / logical.scale;
  logical.height = metrics.pixelHeight * 100 / logical.scale;
  return logical;
}

std::string CurrentSizeText(const DisplayMetrics& metrics, const LogicalDisplay& logical) {
  return Format(KARVO_UI_TEXT_NOOP("DisplayCheck", "現在のディスプレイ表示サイズ：%d x %d"),
                logical.width, logical.height) +
         Format(KARVO_UI_TEXT_NOOP("DisplayCheck", "\n現在の設定：解像度 %d x %d (拡大/縮小 %d%%)"),
                metrics.pixelWidth,
                metrics.pixelHeight, logical.scale);
}

std::string RecommendationText(std::span<const DisplayMode> modes) {
  const char* format = KARVO_UI_TEXT_NOOP("DisplayCheck", "推奨設定：解像度 %d x %d (拡大/縮小 100%%)");
  const DisplayMode* best = nullptr;
  for (const DisplayMode& mode : modes) {
    if (mode.height >= mode.width || !mode.defaultFixedOutput) continue;
    // An exact 1920 x 1080 wins at once, even over a candidate already held.
    if (mode.width == 1920 && mode.height == 1080) return Format(format, 1920, 1080);
    if (mode.width < 1600 || mode.width > 2160 || mode.height < 900) continue;
    if (best == nullptr) {
      best = &mode;
      continue;
    }
    const int dw = std::abs(mode.width - 1920), bestDw = std::abs(best->width - 1920);
    const int dh = std::abs(mode.height - 1080), bestDh = std::abs(best->height - 1080);
    // Width distance from 1920 decides first and height distance only on a tie, and a full tie
    // keeps the earlier mode; 2048 x 1152 (128 off) beats 1680 x 1050 (240 off).
    if (dw < bestDw || (dw == bestDw && dh < bestDh)) best = &mode;
  }
  if (best == nullptr) return UiText("DisplayCheck", "推奨設定：なし");
  return Format(format, best->width, best->height);
}

DisplayCheckResult CheckDisplay(const DisplayMetrics& metrics, std::span<const DisplayMode> offered,
                                std::int32_t dispWid) {
  const DisplayMode inUse[] = {{metrics.pixelWidth, metrics.pixelHeight, true}};
  const std::span<const DisplayMode> modes = offered.empty() ? std::span<const DisplayMode>(inUse) : offered;
  DisplayCheckResult result;
  result.logical = LogicalDisplayOf(metrics);
  const LogicalDisplay& logical = result.logical;
  if (logical.width < 1600 || logical.height < 900) {
    result.largeEnough = false;
    result.verdict = DisplayVerdict::TooSmall;
    result.text = UiText("DisplayCheck", "ディスプレイの表示サイズを 1600 x 900 以上に設定してください。\n\n") +
                  CurrentSizeText(metrics, logical) + "\n\n　" + RecommendationText(modes);
    return result;
  }
  result.largeEnough = true;
  // Computed in long long, this holds from a logical width of 2304; any nonzero stored dispWid
  // suppresses the question, and otherwise the verdict stays LargeEnough with an empty text.
  if (static_cast<long long>(logical.width) * 100 >= 230400 && dispWid == 0) {
    result.verdict = DisplayVerdict::RecommendChange;
    result.text = UiText("DisplayCheck", "ディスプレイの設定変更を推奨します。\n\n") +
                  CurrentSizeText(metrics, logical) + "\n\n　" + RecommendationText(modes) +
                  UiText("DisplayCheck", "\n\n今後このメッセージを表示しないようにしますか？");
  }
  return result;
}

std::int32_t DispWidAfterAnswer(bool yes, const LogicalDisplay& logical) {
  // A No stores 0, so the recommendation is shown again at the next start.
  return yes ? logical.width : 0;
}
