#pragma once
// The measurement run as the main view drives it: CMsrRun with the export on
// a worker thread (the view's axis and font taken when the view was laid
// out), the measurement setup dialog, and the program end that lets an export
// finish. The view implements IMsrRunScreen and forwards its run commands here.
//
// The run belongs to the device link's side: every command reaches it through
// the link's executor, between two scheduler steps, and what it shows is
// queued for the UI thread while the link has a thread of its own. The view's
// questions (armed, running, ...) are answered from a copy published after
// each step and command, so asking never waits for the link.
#include <atomic>
#include <memory>

#include "run/msr_export_worker.h"
#include "device/link_executor.h"
#include "platform/posted_command.h"
#include "run/msr_run.h"
#include "run/queued_run_screen.h"
#include "run/run_control.h"

class CKarvoDoc;
class CVwProjImg;
class IDriveProbe;

class CMsrRunControl final : public IRunControl {
 public:
  // `view` receives the posted start (ID_APM_RUN_MEASURE); `image` lends its
  // axis and font to the export; `doc` holds the save folder; `exec` reaches
  // the link's side (null: at once, on the caller's thread).
  CMsrRunControl(const SMsrRunLink& link, SMsrParamBlock& params, IMsrRunScreen& screen, QWidget* view,
                 const CVwProjImg& image, CKarvoDoc& doc, ILinkExecutor* exec = nullptr);
  ~CMsrRunControl() override;

  CMsrRun& Run() { return m_run; }
  // The scan setup dialog opened from the setup dialog (F2); none by default.
  void SetScanSetup(std::function<void()> scanSetup, std::function<bool()> scanAllowed);

  // After the start-up check of the save folder: record files of runs cut
  // short get their pictures in the background; `dataFolder` (ending in '/')
  // keeps the list of files already tried.
  void RecoverCutShortRuns(const std::string& dataFolder);
  // Where AfterSaveFolderCheck keeps that list (ending in '/'; empty: no recovery).
  void SetDataFolder(std::string dataFolder) { m_dataFolder = std::move(dataFolder); }

  bool IsArmed() const override { return Direct() ? m_run.IsArmed() : m_armed.load(); }
  bool IsRunning() const override { return Direct() ? m_run.IsRunning() : m_running.load(); }
  bool IsRecording() const override { return Direct() ? m_run.IsRecording() : m_recording.load(); }
  bool RecordFileOpen() const override { return Direct() ? m_run.RecordFileOpen() : m_fileOpen.load(); }
  void OnRecordCommand() override { Arm(true); }
  void OnViewCommand() override { Arm(false); }
  void OnRunMeasure() override { Do([this] { m_run.OnRunMeasure(); }); }
  void StartArmed(bool raise) override;
  void RodWhileRunning(bool raise) override { Do([this, raise] { m_run.RodPressed(raise); }); }
  void StopWinchWhileRunning() override { Do([this] { m_run.StopWinch(); }); }
  void Cancel() override { Do([this] { m_run.Cancel(); }); }
  void Stop() override { Do([this] { m_run.Stop(); }); }
  void OnViewUpdate() override { Do([this] { m_run.OnViewUpdate(); }); }
  // Inside the scheduler step, on the link's side already.
  void RunStep() override {
    m_run.LineHandler();
    Publish();
  }
  void OnFrameDuringRun() override {}
  // Behind what the link has in hand (a stop before suspend): the screen does not wait for it.
  void OnUnitGone() override;
  bool MeasurementSetup(QWidget* parent) override;
  void StopForExit() override;
  void AfterSaveFolderCheck() override;
  void SetMeasureSpeed(int rpm) override { Do([this, rpm] { m_run.SetMeasureDriveSpeed(rpm); }); }
  void OnUpdateWithoutUnit() override { Do([this] { m_run.OnUpdateWithoutUnit(); }); }
  void ApplyScreenQueue() override { m_queue.Drain(); }

 private:
  // The run's screen: the view's own while the link has no thread, else the queue to it.
  class CScreenSwitch final : public IMsrRunScreen {
   public:
    CScreenSwitch(const CMsrRunControl& owner, IMsrRunScreen& direct, IMsrRunScreen& queued)
        : m_owner(owner), m_direct(direct), m_queued(queued) {}
    void ShowRunLook(const SMsrRunLook& look) override { To().ShowRunLook(look); }
    void SetSpeedRange(int maxSpeedUmPerS, int warnLevelPercent) override {
      To().SetSpeedRange(maxSpeedUmPerS, warnLevelPercent);
    }
    void SelectBackground() override { To().SelectBackground(); }
    void LayoutDevelopedImage(int width, int lineStepUm) override { To().LayoutDevelopedImage(width, lineStepUm); }
    int StartDevelopedImage(const SMsrRunStrip& strip) override { return To().StartDevelopedImage(strip); }
    void AppendDevelopedLine(const std::uint8_t* pixels, int width) override {
      To().AppendDevelopedLine(pixels, width);
    }
    void FollowDepth(int depthUm) override { To().FollowDepth(depthUm); }
    void RepaintDevelopedImage() override { To().RepaintDevelopedImage(); }
    void PaintRingImageIfNew() override { To().PaintRingImageIfNew(); }
    void RefreshStatusDuringRun() override { To().RefreshStatusDuringRun(); }
    void BeginRunSnapshots(int fileNumber) override { To().BeginRunSnapshots(fileNumber); }
    void TakeSnapshot() override { To().TakeSnapshot(); }
    void EndRunSnapshots() override { To().EndRunSnapshots(); }
    void ShowMessage(const std::string& text) override { To().ShowMessage(text); }
    void ShowPlaneTrace(double centreUm, double heightMm, double phaseDeg, bool fracture) override {
      To().ShowPlaneTrace(centreUm, heightMm, phaseDeg, fracture);
    }
    void ShowNotice(const std::string& text) override { To().ShowNotice(text); }
    void Redraw() override { To().Redraw(); }

   private:
    IMsrRunScreen& To() const { return m_owner.Direct() ? m_direct : m_queued; }
    const CMsrRunControl& m_owner;
    IMsrRunScreen& m_direct;
    IMsrRunScreen& m_queued;
  };

  // No thread of the link's own: the run is asked and driven directly.
  bool Direct() const { return m_exec == nullptr || !m_exec->OwnThread(); }
  template <typename F>
  void Do(F&& work) {
    (void)LinkRun(m_exec, [&] {
      work();
      Publish();
    });
  }
  // On the link's side: what the view may ask without waiting.
  void Publish();
  void Arm(bool recording);

  ILinkExecutor* m_exec;
  CQtCommandPoster m_poster;
  CQueuedRunScreen m_queue;
  CScreenSwitch m_screen;
  std::atomic<bool> m_armed{false};
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_recording{false};
  std::atomic<bool> m_fileOpen{false};
  QWidget* m_view;
  const CVwProjImg& m_image;
  CKarvoDoc& m_doc;
  CMsrExportWorker m_worker;
  CMsrRun m_run;
  std::unique_ptr<IDriveProbe> m_drives;
  std::function<void()> m_scanSetup;
  std::function<bool()> m_scanAllowed;
  std::string m_dataFolder;
};
