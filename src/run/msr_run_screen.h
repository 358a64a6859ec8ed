#pragma once
// What a measurement run shows: the look of the screen while idle, armed,
// running or stopping, and the calls through which the run drives the
// developed image, the ring image, the status displays and the snapshots.
// The main view implements IMsrRunScreen; the run itself knows no widget.
#include <cstdint>
#include <string>

#include "platform/ui_text.h"

struct SMsrRunLook {
  enum class Phase { Idle, Armed, Running, Stopping };
  enum class Speed { Low, Measure };

  static constexpr std::uint32_t kTitleIdle = 0xC00000;     // COLORREF
  static constexpr std::uint32_t kTitleRun = 0xC000C0;
  static constexpr std::uint32_t kLabelRecording = 0x7FFFFF;
  static constexpr std::uint32_t kLabelBlank = 0xFFFFFF;
  static constexpr std::uint32_t kLabelError = 0x4040FF;    // light red: records lost or lines filled

  // Entering Armed the view also clears the snapshot label (control 1036).
  Phase phase = Phase::Idle;
  bool recording = false;        // a recording run is armed or running
  bool runSprite = false;        // the run sprite shows its running image
  std::uint32_t titleColour = kTitleIdle;  // purple while a recording run is armed or running
  bool speedBarRunMode = false;
  Speed speed = Speed::Low;      // selected speed button
  bool onlyMeasureSpeed = false; // every speed button but 計測 disabled
  int measureDriveSpeed = 170;   // drive speed of the 計測 button
  bool setupEnabled = true;
  bool depthButtonsVisible = true;
  std::string armText = KARVO_UI_TEXT_NOOP("CKarvoView", "計測開始(F8)");  // the view shows its own tr()
  bool armEnabled = true;
  bool viewRunEnabled = true;    // "展開画像表示 (F3)"
  std::string fileLabel;         // control 1034
  std::uint32_t fileLabelColour = kLabelBlank;
  int lostRecords = 0;           // records that could not be written in this run
  int filledLines = 0;           // lines of this run filled with a copy (the unit's ring overran)
  int exportPercent = -1;        // developed-image export in progress, else -1
};

// The depth window of a starting run, for the developed image.
struct SMsrRunStrip {
  int width = 720;        // pixels per line
  int lineStepUm = 250;
  bool shallower = false; // raised run
  int startDepthUm = 0;
  double rotationAngle = 0.0;
};

class IMsrRunScreen {
 public:
  virtual ~IMsrRunScreen() = default;

  virtual void ShowRunLook(const SMsrRunLook& look) = 0;
  virtual void SetSpeedRange(int maxSpeedUmPerS, int warnLevelPercent) = 0;
  // The battery gauge picks its background for the run state.
  virtual void SelectBackground() = 0;

  // Developed image: lay out for a width and step; start a run (returns the
  // rows the strip shows); append one prepared line; follow the newest depth;
  // repaint after lines were added.
  virtual void LayoutDevelopedImage(int width, int lineStepUm) = 0;
  virtual int StartDevelopedImage(const SMsrRunStrip& strip) = 0;
  virtual void AppendDevelopedLine(const std::uint8_t* pixels, int width) = 0;
  virtual void FollowDepth(int depthUm) = 0;
  virtual void RepaintDevelopedImage() = 0;
  // The ring image, when a new frame came since it was last painted.
  virtual void PaintRingImageIfNew() = 0;
  // The 100 ms refresh of the status displays during a run (the view's own
  // refresh leaves them alone while a run is going).
  virtual void RefreshStatusDuringRun() = 0;

  // Snapshots named with the run's number from BeginRunSnapshots to EndRunSnapshots.
  virtual void BeginRunSnapshots(int fileNumber) = 0;
  virtual void TakeSnapshot() = 0;
  virtual void EndRunSnapshots() = 0;

  // A message box (caption "info", OK). Never called while the winch may move.
  virtual void ShowMessage(const std::string& text) = 0;
  // A planar feature the run found (live picking on): its trace over the strip is
  // depth(x) = centreUm + heightMm / 2 x cos(x x 360 / width - phaseDeg).
  virtual void ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) {
    (void)centreUm, (void)heightMm, (void)phaseDeg, (void)fracture;
  }
  // A notice that needs no answer (no box), e.g. a record file whose picture was recovered.
  virtual void ShowNotice(const std::string& text) { (void)text; }
  virtual void Redraw() = 0;
};
