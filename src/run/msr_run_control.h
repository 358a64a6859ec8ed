#pragma once
// The measurement run as the main view drives it: CMsrRun with the export on
// a worker thread (the view's axis and font taken on the UI thread), the
// measurement setup dialog, and the program end that lets an export finish.
// The view implements IMsrRunScreen and forwards its run commands here.
#include <memory>

#include "run/msr_export_worker.h"
#include "run/msr_run.h"
#include "run/run_control.h"

class CKarvoDoc;
class CVwProjImg;
class IDriveProbe;

class CMsrRunControl final : public IRunControl {
 public:
  // `view` receives the posted start (ID_APM_RUN_MEASURE); `image` lends its
  // axis and font to the export; `doc` holds the save folder.
  CMsrRunControl(const SMsrRunLink& link, SMsrParamBlock& params, IMsrRunScreen& screen, QWidget* view,
                 const CVwProjImg& image, CKarvoDoc& doc);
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

  bool IsArmed() const override { return m_run.IsArmed(); }
  bool IsRunning() const override { return m_run.IsRunning(); }
  bool IsRecording() const override { return m_run.IsRecording(); }
  bool RecordFileOpen() const override { return m_run.RecordFileOpen(); }
  void OnRecordCommand() override { Arm(true); }
  void OnViewCommand() override { Arm(false); }
  void OnRunMeasure() override { m_run.OnRunMeasure(); }
  void StartArmed(bool raise) override;
  void RodWhileRunning(bool raise) override { m_run.RodPressed(raise); }
  void StopWinchWhileRunning() override { m_run.StopWinch(); }
  void Cancel() override { m_run.Cancel(); }
  void Stop() override { m_run.Stop(); }
  void OnViewUpdate() override { m_run.OnViewUpdate(); }
  void RunStep() override { m_run.LineHandler(); }
  void OnFrameDuringRun() override {}
  void OnUnitGone() override { m_run.ForcedEnd(); }
  bool MeasurementSetup(QWidget* parent) override;
  void StopForExit() override;
  void AfterSaveFolderCheck() override;
  void SetMeasureSpeed(int rpm) override { m_run.SetMeasureDriveSpeed(rpm); }
  void OnUpdateWithoutUnit() override { m_run.OnUpdateWithoutUnit(); }

 private:
  void Arm(bool recording);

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
