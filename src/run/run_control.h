#pragma once
// The measurement run as the main view drives it. The view owns one and
// forwards the run commands, the raise/lower start, Esc, the view update's
// run phase and the per-step routine; the run changes the screen through the
// view's small run-facing methods (title band, sprite, texts, speed bar mode,
// background). Until a run is plugged in, CNoRunControl does nothing.
class QWidget;

class IRunControl {
 public:
  virtual ~IRunControl() = default;

  // Armed: waiting for raise or lower to start. Running: started, its stop included.
  virtual bool IsArmed() const = 0;
  virtual bool IsRunning() const = 0;
  bool IsBusy() const { return IsArmed() || IsRunning(); }
  // A recording run (1026) is armed or running: title band and button texts follow it.
  virtual bool IsRecording() const = 0;
  virtual bool RecordFileOpen() const = 0;

  // 1026 / F8: arm, cancel or stop a recording run.
  virtual void OnRecordCommand() = 0;
  // 1033 / F3: arm, cancel or stop a viewing run.
  virtual void OnViewCommand() = 0;
  // 32826 (ID_APM_RUN_MEASURE).
  virtual void OnRunMeasure() = 0;
  // Raise (true) or lower while armed: the run starts in that direction.
  virtual void StartArmed(bool raise) = 0;
  // Raise (true) or lower while running: the run's own direction drives on,
  // the other one stops the winch (the stop goes out before anything queued).
  virtual void RodWhileRunning(bool raise) = 0;
  // Space while running: the winch stops, the run goes on.
  virtual void StopWinchWhileRunning() = 0;
  // Esc while armed / while running.
  virtual void Cancel() = 0;
  virtual void Stop() = 0;
  // The run phase of a view update with a valid record (1 -> 2, the finish in 3).
  virtual void OnViewUpdate() = 0;
  // Once per scheduler step in mode 3.
  virtual void RunStep() = 0;
  // A frame was converted during a run; the run paints it.
  virtual void OnFrameDuringRun() = 0;
  // The unit is lost or the PC sleeps: the run ends at once.
  virtual void OnUnitGone() = 0;
  // 1024 / F1: the measurement setup dialog (the view greys and restores the
  // live image around it). True on OK.
  virtual bool MeasurementSetup(QWidget* parent) = 0;
  // The program ends: a running run gets its full stop (winch stop on the
  // wire, record file closed, JPEG and final snapshot) before this returns.
  virtual void StopForExit() = 0;
  // The start-up check of the save folder is done (the folder is kept or stored).
  virtual void AfterSaveFolderCheck() {}
  // The speed of the 計測 entry, the level chosen last: a 720-pixel run drives at it.
  virtual void SetMeasureSpeed(int rpm) { (void)rpm; }
  // A view update without a valid record or an initialised unit: what a run
  // has to tell after it ended (a stop that never arrived, its report) is told now.
  virtual void OnUpdateWithoutUnit() {}
  // ID_APM_RUN_SCREEN: what the run showed from the link's thread reaches the screen now.
  virtual void ApplyScreenQueue() {}
};

class CNoRunControl final : public IRunControl {
 public:
  bool IsArmed() const override { return false; }
  bool IsRunning() const override { return false; }
  bool IsRecording() const override { return false; }
  bool RecordFileOpen() const override { return false; }
  void OnRecordCommand() override {}
  void OnViewCommand() override {}
  void OnRunMeasure() override {}
  void StartArmed(bool) override {}
  void RodWhileRunning(bool) override {}
  void StopWinchWhileRunning() override {}
  void Cancel() override {}
  void Stop() override {}
  void OnViewUpdate() override {}
  void RunStep() override {}
  void OnFrameDuringRun() override {}
  void OnUnitGone() override {}
  bool MeasurementSetup(QWidget*) override { return false; }
  void StopForExit() override {}
};
