/*
 * Forwards each screen call of the measurement run to one method of the main view, and builds that
 * run on the frame's device link. The run sees the screen only through IMsrRunScreen, so widget
 * changes stay inside CKarvoView. AttachMeasurementRun gathers the frame's scheduler, units, link
 * state and clock into the run's link, gives the run the frame's executor, and then passes
 * ownership of both the screen and the run to the view.
 */
#include "screen/view_run_screen.h"

#include "device/link_context.h"
#include "device/usb_polling_proc.h"
#include "platform/karvo_doc.h"
#include "run/msr_run_control.h"
#include "screen/karvo_view.h"
#include "screen/view_frame.h"

void CViewRunScreen::ShowRunLook(const SMsrRunLook& look) { m_view.ApplyRunLook(look); }

void CViewRunScreen::SetSpeedRange(int maxSpeedUmPerS, int warnLevelPercent) {
  m_view.SetSpeedBarRange(maxSpeedUmPerS, warnLevelPercent);
}

void CViewRunScreen::SelectBackground() {
  m_view.SelectBatteryBackground();
  // The battery background is chosen first, then the recording look is set from whether the view's
  // run records at this moment.
  m_view.SetRecordingBackground(m_view.Run().IsRecording());
}

void CViewRunScreen::LayoutDevelopedImage(int width, int lineStepUm) {
  m_view.LayoutDevelopedImage(width, lineStepUm);
}

int CViewRunScreen::StartDevelopedImage(const SMsrRunStrip& strip) {
  CVwProjImg& image = m_view.DevelopedImage();
  // The strip's quantities must reach the image before StartRun, which lays out the span from
  // them.
  image.SetRunQuantities({strip.lineStepUm, strip.shallower, strip.startDepthUm, strip.rotationAngle});
  image.StartRun();  // gives the span in micrometres; the run counts rows
  m_view.PaintDevelopedImage();
  // The result is the strip area's height as StartRun laid it out, read after the first paint.
  return image.StripRect().height();
}

void CViewRunScreen::AppendDevelopedLine(const std::uint8_t* pixels, int width) {
  CDIBThrDriftImage& strip = m_view.DevelopedImage().DriftImage();
  // A line whose width differs from the bitmap's, or that arrives before the strip has a bitmap,
  // is dropped without notice.
  if (strip.HasBitmap() && strip.Width() == width) strip.AddLine(pixels);
}

void CViewRunScreen::FollowDepth(int depthUm) { m_view.DevelopedImage().FollowDepth(depthUm); }

void CViewRunScreen::ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) {
  m_view.DevelopedImage().AddTrace({centreUm, heightMm, phaseDeg, fracture});
}

void CViewRunScreen::RepaintDevelopedImage() { m_view.PaintDevelopedImage(); }

void CViewRunScreen::PaintRingImageIfNew() {
  // Repaints only when the view reports frames not yet painted, so calling this on every run step
  // costs nothing between frames.
  if (m_view.TakeUnpaintedFrames() > 0) m_view.PaintLiveView();
}

void CViewRunScreen::RefreshStatusDuringRun() { m_view.RefreshStatusForRun(); }

void CViewRunScreen::BeginRunSnapshots(int fileNumber) {
  // Without a document the snapshot keeps its previous folder; the folder is set before StartRun
  // so the run's first snapshot lands there.
  if (m_view.Document() != nullptr) m_view.Snapshot().SetFolder(m_view.Document()->SaveFolder());
  m_view.Snapshot().StartRun(fileNumber);
}

void CViewRunScreen::TakeSnapshot() { m_view.TakeSnapshot(); }

void CViewRunScreen::EndRunSnapshots() { m_view.Snapshot().StopRun(); }

void CViewRunScreen::ShowMessage(const std::string& text) { m_view.ShowInfo(QString::fromStdString(text)); }

void CViewRunScreen::ShowNotice(const std::string& text) { m_view.ShowNotice(QString::fromStdString(text)); }

void CViewRunScreen::Redraw() { m_view.update(); }

CMsrRunControl& AttachMeasurementRun(CKarvoView& view, IViewFrame& frame, CKarvoDoc& doc,
                                     const std::string& dataFolder) {
  const SMsrRunLink link{frame.Scheduler(), frame.ParameterUnit(), frame.MeasurementUnit(),
                         frame.CaptureUnit(), frame.Link().link, frame.Link().clock};
  auto screen = std::make_unique<CViewRunScreen>(view);
  // The run holds the screen by reference while the unique_ptr still owns it; both go to the view
  // below, so the screen lives as long as the run the view keeps.
  auto run = std::make_unique<CMsrRunControl>(link, view.MeasurementParams(), *screen, &view,
                                              view.DevelopedImage(), doc, &frame.Executor());
  run->SetDataFolder(dataFolder);
  // Taken before the move: moving a unique_ptr leaves the object in place, so this reference stays
  // valid while the view holds the run.
  CMsrRunControl& control = *run;
  view.SetRunControl(std::move(run), std::move(screen));
  return control;
}
