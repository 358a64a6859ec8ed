#pragma once
// The operator screen: the live ring image, the developed image, depth, rod
// speed and unit state, and the controls that drive the winch, the speeds,
// the depth preset, snapshots, the setup dialogs and the measurement run.
// Commands posted to it, keys of the frame's tables and its own buttons all
// arrive in OnCommand; the frame's periodic commands refresh it.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/command_ids.h"
#include "device/command_blocks.h"
#include "device/link_executor.h"
#include "imaging/vorl_sup.h"
#include "imaging/vw_capture.h"
#include "imaging/vw_proj_img.h"
#include "operate/live_picture_owners.h"
#include "operate/operator_control.h"
#include "operate/prm_operate_link.h"
#include "platform/clock.h"
#include "platform/color_ref.h"
#include "platform/power_status.h"
#include "platform/drives.h"
#include "record/folder_dialogs.h"
#include "run/msr_run_screen.h"
#include "screen/capture_snapshot.h"
#include "run/run_control.h"
#include "screen/view_dialog_host.h"
#include "screen/view_frame.h"
#include "widgets/sprite_draw.h"
#include "widgets/sta_inputs.h"

class CKarvoDoc;
class CAcceleratorFilter;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class CBattStatus;
class CColorFaceButton;
class CColorStrCtl;
class CMiniDbgInfo;
class CStaDepth;
class CStaGndUnit;
class CStaSpeed;

// The hidden service modes the command line switched on (0 off).
struct SViewModes {
  std::int32_t developer = 0;
  std::int32_t maintenance = 0;
};

class CKarvoView : public QWidget, public IViewDialogHost, public IOperateScreen {
  Q_OBJECT

 public:
  static constexpr int kSpeedButtons = COperatorControl::kSpeedButtons;
  static constexpr int kMeasureButton = COperatorControl::kMeasure;
  static constexpr int kLevels = COperatorControl::kLevels;
  static constexpr std::array<int, kSpeedButtons> kSpeedTable = COperatorControl::kSpeedTable;
  static constexpr std::array<int, kLevels> kLevelRpm = COperatorControl::kLevelRpm;
  static constexpr std::uint64_t kLabelShowMs = 500;
  static constexpr double kDepthLimit = 2.4;  // metres, either way
  static constexpr std::uint16_t kMaxEncoderStep = 10000;  // micrometres per pulse

  explicit CKarvoView(CKarvoDoc* document, const SViewModes& modes = {}, QWidget* parent = nullptr);
  ~CKarvoView() override;

  // True when the view handled the command.
  virtual bool OnCommand(CommandId command);

  CKarvoDoc* Document() const { return m_document; }
  std::int32_t DeveloperMode() const { return m_developerMode; }
  std::int32_t MaintenanceMode() const { return m_maintenanceMode; }
  bool WindowPlaced() const { return m_windowPlaced; }

  // --- what the main frame asks of the view ---
  // The frame that owns the device link, given when it takes the view in.
  void SetFrame(IViewFrame* frame);
  IViewFrame* Frame() const { return m_frame; }
  // Lays out the controls once, at start-up.
  virtual void ArrangeControls();
  bool UnitInitialised() const override { return m_unitInitialised; }
  void SetUnitInitialised(bool initialised);
  // The unit is gone (lost, or the PC goes to sleep): leave any running operation
  // and show the disconnected state.
  virtual void OnUnitGone();
  virtual void RefreshStatusDisplay();
  virtual void RefreshControls();
  // The measurement parameters sent with request 0x82.
  const SMsrParamBlock& MeasurementParams() const { return m_measurementParams; }
  SMsrParamBlock& MeasurementParams() { return m_measurementParams; }
  // True while the view keeps the live image stopped (a run, a dialog that took it over).
  virtual bool HoldsLiveImage() const;
  // The frame became active or inactive; the title band follows.
  virtual void SetFrameActive(bool active);
  bool FrameActive() const { return m_frameActive; }
  // The per-step routine of a measurement run, called by the measurement unit in mode 3.
  static void RunStepRoutine(void* view) { static_cast<CKarvoView*>(view)->RunStep(); }
  virtual void RunStep() { m_run->RunStep(); }
  // Before the unit is closed for good: a running run gets its full stop, a
  // winch driven outside a run gets the stop command, queued snapshots are written.
  // From here on messages go to standard error: the end never waits for an OK.
  virtual void PrepareForExit();

  // --- hooks for tests and for the code that plugs dialogs in ---
  // Asks whether to end the program (the application plugs in its exit
  // dialog); without it Esc never ends the program.
  void SetExitConfirmation(std::function<bool(QWidget*)> confirm) { m_confirmExit = std::move(confirm); }
  // Shows a message with the caption "info"; a message box by default.
  using MessageFunction = std::function<void(QWidget* parent, const QString& text)>;
  void SetMessageFunction(MessageFunction show);
  // The record-folder dialogues of the start-up check; the Qt ones by default.
  void SetFolderDialogs(IFolderDialogs* dialogs) { m_folderDialogs = dialogs; }
  void SetDriveProbe(const IDriveProbe* drives) { m_drives = drives; }
  // Where the default record folder goes when the operator names none (with '/').
  void SetDocumentsFolder(std::string folder) { m_documentsFolder = std::move(folder); }
  // Developer and maintenance mode (the application's switches by default).
  void SetServiceModes(std::int32_t developer, std::int32_t maintenance);
  void SetDialogOpeners(SViewDialogOpeners openers) { m_openers = std::move(openers); }
  // `screen` (optional) is what the run draws through; it lives as long as the run.
  void SetRunControl(std::unique_ptr<IRunControl> run, std::unique_ptr<IMsrRunScreen> screen = nullptr);
  IRunControl& Run() { return *m_run; }

  // --- IViewDialogHost ---
  void SetStatusReceiver(PostTarget window) override { m_statusReceiver = window; }
  PostTarget StatusReceiver() const override { return m_statusReceiver; }
  void TakeLivePicture(const void* owner, PostTarget receiver) override;
  bool GiveBackLivePicture(const void* owner) override;
  bool LiveImageLent() const override { return m_liveOwners.Lent(); }
  bool RunBusy() const override { return m_run->IsBusy(); }
  bool RecordFileOpen() const override { return m_run->RecordFileOpen(); }
  const status_record::SStatus& StatusCopy() const override { return m_statusCur; }
  const SServiceLink* ServiceLink() const override { return m_serviceLink ? &*m_serviceLink : nullptr; }
  void ShowMessage(QWidget* parent, const QString& text) override { m_message(parent, text); }
  QWidget* HostWidget() override { return this; }
  // The view's own hold around the setup dialogs it opens: square grey, frames to nobody.
  void LendLiveImage() { TakeLivePicture(this, nullptr); }
  void TakeBackLiveImage() { GiveBackLivePicture(this); }

  // --- what the measurement run changes on screen ---
  // Title band, run sprite and the buttons follow the run's state.
  void RefreshRunLook();
  // The record file's name during a recording run, on `ground`.
  void SetFileNameLabel(const QString& text, ColorRef ground);
  void SetSnapshotText(const QString& text);
  // Checks speed button `index` without sending anything.
  void SelectSpeedButton(int index);
  int SelectedSpeedButton() const { return m_operate.SelectedSpeed(); }
  void SetSpeedTableEntry(int index, int rpm);
  int SpeedTableEntry(int index) const { return m_operate.SpeedEntry(index); }
  // The operator's control: speeds, winch commands, depth preset.
  COperatorControl& Operate() { return m_operate; }
  const COperatorControl& Operate() const { return m_operate; }
  // --- IOperateScreen ---
  void ShowDepth(std::int32_t micrometres) override;
  void ShowInfo(const std::string& text) override { ShowMessage(QString::fromStdString(text)); }
  // The speed bar's run mode; the battery gauge's background choice.
  void SetSpeedBarRunMode(bool run);
  void SelectBatteryBackground();
  // The form's background: the recording colour or the platform's.
  void SetRecordingBackground(bool on);
  CCaptureSnapshot& Snapshot() { return m_snapshot; }
  CVwCapture& LiveView() { return m_live; }
  CVwProjImg& DevelopedImage() { return m_proj; }
  void PaintLiveView();
  void PaintDevelopedImage();
  // Frames converted during a run and not yet painted; reading clears the count.
  int TakeUnpaintedFrames();
  // The view's status copies and first-refresh count start over.
  void ClearStatusCopies();
  // Takes a snapshot at the current depth when the unit link is ready.
  void TakeSnapshot();
  // The run's look: title band, sprite, buttons, file-name label, speed bar mode.
  void ApplyRunLook(const SMsrRunLook& look);
  const SMsrRunLook& RunLook() const { return m_runLook; }
  void SetRunSprite(bool running);
  bool RunSpriteRunning() const { return m_runSprite; }
  void SetSpeedBarRange(int maxSpeedUmPerS, int warnLevelPercent);
  void LayoutDevelopedImage(int width, int lineStepUm);
  // The status displays from the newest status record while a run is going.
  void RefreshStatusForRun();
  // A message box with the caption "info" (never while the winch may move).
  void ShowInfo(const QString& text) { ShowMessage(text); }
  // A notice that needs no answer: shown in the title band for kNoticeMs.
  void ShowNotice(const QString& text);
  QString NoticeText() const;
  static constexpr std::uint64_t kNoticeMs = 15000;

  // --- state, for the run and for tests ---
  int Level() const { return m_operate.Level(); }
  double LevelSpeed(int level) const { return m_levelSpeed[level]; }
  bool DepthEntryOpen() const { return m_entering; }
  std::int32_t CopyDepth() const;
  std::uint16_t CopyDriveValue() const;
  std::uint8_t CopyWinchByte() const { return m_statusCur.wch; }
  int FirstRefreshCount() const { return m_firstRefresh; }
  QWidget* Control(int id) const;
  // The text a readout of the view shows now (empty for other controls).
  QString ControlText(int id) const;
  // The speed bar, the battery gauge and (developer mode) the debug panel.
  CStaSpeed* SpeedBar() const { return m_speedBar; }
  CBattStatus* BatteryGauge() const { return m_battery; }
  CMiniDbgInfo* DebugPanel() const { return m_debugPanel; }
  // Colours of the title band.
  static constexpr ColorRef kTitleIdle = 0xC00000;
  static constexpr ColorRef kTitleRecording = 0xC000C0;
  static constexpr ColorRef kTitleInactive = 0x5F5F5F;
  static constexpr ColorRef kRunBackground = 0xF0CAA6;
  ColorRef TitleColour() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Esc: entry, then armed run, then running run, then the exit question.
  void OnEscKeyDown();
  // The exit command goes to the frame, which passes it to the application.
  void IssueExit();
  // Asks the frame to show or hide its caption (the frame owns the window style).
  void RequestCaptionToggle();

 private:
  void StopForExit();
  // Hands `task` to the link's side: queued behind what went before, run between two steps.
  void ToLink(const CLinkTask& task);
  // Layout.
  void CreateControls();
  void PlaceControls(int h);
  QPushButton* AddButton(int id, const QString& text, const QFont* font);
  CColorStrCtl* AddText(int id, const QString& caption, Qt::Alignment style, const QFont* font);
  void AddPictureButton(int id, const QString& caption);
  void AddMomentaryButton(int id);
  void AttachMomentaryButtons();
  void LoadPictures();
  void CreateGauges();
  void PlaceGauges();
  // The frame around the command buttons, holding the service buttons when they show.
  void PlaceCommandFrame();
  CColorStrCtl* Text(int id) const;
  void SetControlText(int id, const QString& text);
  void FitButtonText(int id);
  void ApplySettings();
  void ComputeLevelSpeeds();
  void ShowLevel(bool startTimer);
  void ApplySpeedFaces();

  // Commands.
  void OnSpeedButton(int index);
  void OnPageUp();
  void OnPageDown();
  void OnLevel(int delta);
  void OnRaise();
  void OnLower();
  void OnStopWinch();
  bool WinchDriven() const { return m_operate.Winch().drive != 0; }
  bool WinchLowering() const { return m_operate.Winch().lowering; }
  void OnDepthZero();
  void OpenDepthEntry();
  void ConfirmDepthEntry();
  void CloseDepthEntry();
  void SetDepth(double metres);
  void OnSnapshot();
  void ShowSnapshotResult(const std::string& text, bool inRun);
  void OnMeasurementSetup();
  void OnEncoderSetup();
  void OnMotorTest();
  void OnPreciseMove();
  void ShowMessage(const QString& text);
  // Activation returns to the frame after a dialog or message box of the view.
  void Reactivate();

  // Refresh cycle.
  void OnUpdateView();
  void TakeOverUnitValues(const std::uint8_t* record);
  void RefreshFromRecord(const std::uint8_t* record);
  void RefreshDisplays(bool first);
  void OnUiEvent();
  void OnBatteryUpdate();
  void OnCapture();
  void OnWindowPlaced();
  void OnSaveFolderCheck();
  void StartLiveImage();
  void StopLiveImageForDialog();
  std::uint64_t Now() const;

  void DrawRodState(QPainter& painter) const;
  // Depth, rod speed, motor speed and the ground indicator as at start.
  void ResetStatusDisplays();
  void PaintGroundUnit();
  // The displays' inputs from the frame's link and `status` (null: link flags only).
  SStaInputs StaInputs(const status_record::SStatus* status) const;

  // The view's milliseconds for the displays that sample over time.
  class CViewClock final : public IClock {
   public:
    explicit CViewClock(const CKarvoView& view) : m_view(view) {}
    std::uint64_t NowMs() const override { return m_view.Now(); }

   private:
    const CKarvoView& m_view;
  };

  CKarvoDoc* m_document;
  IViewFrame* m_frame = nullptr;
  std::optional<SServiceLink> m_serviceLink;
  std::int32_t m_developerMode = 0;
  std::int32_t m_maintenanceMode = 0;
  bool m_windowPlaced = false;
  bool m_arranged = false;
  bool m_unitInitialised = false;
  bool m_frameActive = false;
  SMsrParamBlock m_measurementParams;
  std::uint16_t m_lineStep = 250;
  std::function<bool(QWidget*)> m_confirmExit;
  MessageFunction m_message;
  IFolderDialogs* m_folderDialogs = nullptr;
  const IDriveProbe* m_drives = nullptr;
  std::string m_documentsFolder;
  SViewDialogOpeners m_openers;
  // The run's screen outlives the run, which draws through it up to its end.
  std::unique_ptr<IMsrRunScreen> m_runScreen;
  std::unique_ptr<IRunControl> m_run;
  SMsrRunLook m_runLook;
  bool m_runSprite = false;
  int m_speedBarMax = 0;
  int m_speedBarWarn = 80;
  QLabel* m_notice = nullptr;
  std::uint64_t m_noticeTime = 0;
  CAcceleratorFilter* m_extraKeys = nullptr;

  // Settings copied from the document.
  std::int32_t m_spdWarnLvl = 80;
  ColorRef m_splLnColor = 0x00FFFF;
  std::int32_t m_splLnThick = 1;
  std::int32_t m_splMoveStep = 5;

  // Speeds, winch and depth preset; the link it sends through once the frame is there.
  std::unique_ptr<CPrmOperateLink> m_operateLink;
  COperatorControl m_operate{*this};
  std::array<double, kLevels> m_levelSpeed{};
  // Who has the live picture; the view's own when nobody took it.
  CLivePictureOwners m_liveOwners;

  // View state.
  bool m_entering = false;
  bool m_dialogOpen = false;
  bool m_liveEnabled = true;
  ColorRef m_liveFill = 0;
  bool m_recordingBackground = false;
  bool m_speedBarRunMode = false;
  int m_h = 1072;

  // Refresh cycle.
  status_record::SStatus m_statusCur;
  status_record::SStatus m_statusPrev;
  int m_firstRefresh = 0;
  bool m_inUpdate = false;
  bool m_exiting = false;  // PrepareForExit has begun
  bool m_inCapture = false;
  int m_unpaintedFrames = 0;
  bool m_snapTimer = false;
  std::uint64_t m_snapTime = 0;
  bool m_levelTimer = false;
  std::uint64_t m_levelTime = 0;
  bool m_winchAlarm = false;
  PostTarget m_statusReceiver = nullptr;
  PowerStatus m_power;
  bool m_powerShown = false;

  // Imaging.
  CVorlSUP m_columnTable;
  CVwCapture m_live;
  std::vector<std::uint8_t> m_frameCopy;  // the newest frame, copied off the link's thread
  std::uint64_t m_framesCopied = 0;
  CVwProjImg m_proj;
  CCaptureSnapshot m_snapshot;

  // Displays and pictures.
  CViewClock m_viewClock{*this};
  SStaSource m_sta;
  std::unique_ptr<CStaDepth> m_staDepth;
  std::unique_ptr<CStaGndUnit> m_staGround;
  CStaSpeed* m_speedBar = nullptr;
  CBattStatus* m_battery = nullptr;
  CMiniDbgInfo* m_debugPanel = nullptr;
  CSpriteDraw m_runIdle;
  CSpriteDraw m_runRunning;
  CSpriteDraw m_logo;
  QImage m_rodLowering;
  QImage m_rodRaising;
  QImage m_rodRest;

  // Controls by number.
  QLineEdit* m_entry = nullptr;
  std::array<CColorFaceButton*, kSpeedButtons> m_speedButtons{};
  QPointer<QWidget> m_motorTest;
};
