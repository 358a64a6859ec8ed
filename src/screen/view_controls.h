#pragma once
// The controls of the main view: their numbers (a button's number is the
// command it gives) and where they sit. H is the main frame's inner height.
#include <QRect>

namespace view_ctl {

constexpr int kSnapshot = 1004;
constexpr int kDepthConfirm = 1011;
constexpr int kDepthEntry = 1012;
constexpr int kDepthEdit = 1013;
constexpr int kPreciseMove = 1014;
constexpr int kRaise = 1015;
constexpr int kStop = 1016;
constexpr int kLower = 1017;
constexpr int kRodSpeed = 1018;
constexpr int kSpeedHigh = 1019;  // speed buttons 0..3: 1019 + index
constexpr int kSpeedLow = 1020;
constexpr int kSpeedFine = 1021;
constexpr int kSpeedMeasure = 1022;
constexpr int kSpeedGroup = 1023;
constexpr int kSetup = 1024;
constexpr int kGroundUnit = 1025;
constexpr int kRecordRun = 1026;
constexpr int kAux = 1027;
constexpr int kExit = 1028;
constexpr int kCommandFrame = 1029;
constexpr int kDepthDisplay = 1030;
constexpr int kMotorSpeed = 1031;
constexpr int kDepthZero = 1032;
constexpr int kViewRun = 1033;
constexpr int kFileName = 1034;
constexpr int kEncoderSetup = 1035;
constexpr int kSnapshotText = 1036;
constexpr int kLevelUp = 1038;
constexpr int kLevelDown = 1039;
constexpr int kLevelNumber = 1040;
constexpr int kLevelSpeed = 1041;
constexpr int kRecordViewer = 1042;
constexpr int kSeparator = 1087;
constexpr int kFn = 1088;

// Fixed areas of the view.
inline QRect TitleBand(int width) { return QRect(0, 0, width, 38); }
inline const QRect kLiveArea(QPoint(104, 122), QPoint(589, 607));  // (104,122)-(590,608)
constexpr int kLiveX = 106, kLiveY = 124;
inline QRect DevelopedArea(int h) { return QRect(QPoint(688, 48), QPoint(1524, h - 83)); }
inline const QRect kProductLabel(36, 6, 300, 24);
inline const QRect kDepthDisplayRect(234, 58, 225, 43);
// The file-name label; counts of lost and filled lines widen it to the left over the empty band.
inline const QRect kFileNameRect(1075, 6, 108, 24);
inline const QRect kEntryArea(QPoint(235, 57), QPoint(414, 101));  // filled white on close
inline const QRect kSpeedBarLayout(QPoint(397, 677), QPoint(637, 715));  // (397,677)-(638,716)
inline const QRect kSpeedBar = kSpeedBarLayout.adjusted(2, 2, -2, -2);
constexpr int kRodStateX = 402, kRodStateY = 721;
constexpr int kRunSpriteX = 225, kRunSpriteY = 49;
constexpr int kLogoX = 6, kLogoY = 7;

}  // namespace view_ctl
