#pragma once
// The main view as the measurement run sees it: each call of the run lands in
// one small view method, so the run knows no widget and the view's widgets can
// change without touching the run.
#include <memory>
#include <string>

#include "run/msr_run_screen.h"

class CKarvoDoc;
class CKarvoView;
class CMsrRunControl;
class IViewFrame;

class CViewRunScreen final : public IMsrRunScreen {
 public:
  explicit CViewRunScreen(CKarvoView& view) : m_view(view) {}

  void ShowRunLook(const SMsrRunLook& look) override;
  void SetSpeedRange(int maxSpeedUmPerS, int warnLevelPercent) override;
  void SelectBackground() override;
  void LayoutDevelopedImage(int width, int lineStepUm) override;
  int StartDevelopedImage(const SMsrRunStrip& strip) override;
  void AppendDevelopedLine(const std::uint8_t* pixels, int width) override;
  void FollowDepth(int depthUm) override;
  void RepaintDevelopedImage() override;
  void PaintRingImageIfNew() override;
  void RefreshStatusDuringRun() override;
  void BeginRunSnapshots(int fileNumber) override;
  void TakeSnapshot() override;
  void EndRunSnapshots() override;
  void ShowMessage(const std::string& text) override;
  void ShowNotice(const std::string& text) override;
  void ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) override;
  void Redraw() override;

 private:
  CKarvoView& m_view;
};

// Gives `view` the program's measurement run on `frame`'s device link; the
// list of runs already recovered is kept in `dataFolder` (ending in '/').
CMsrRunControl& AttachMeasurementRun(CKarvoView& view, IViewFrame& frame, CKarvoDoc& doc,
                                     const std::string& dataFolder);
