#pragma once
// The operator screen. Commands posted to it, and commands the frame routes
// to it, arrive in OnCommand.
#include <QWidget>
#include <functional>

#include "platform/command_ids.h"
#include "device/command_blocks.h"

class CKarvoDoc;

// The hidden service modes the command line switched on (0 off).
struct SViewModes {
  std::int32_t developer = 0;
  std::int32_t maintenance = 0;
};

class CKarvoView : public QWidget {
  Q_OBJECT

 public:
  explicit CKarvoView(CKarvoDoc* document, const SViewModes& modes = {}, QWidget* parent = nullptr);
  ~CKarvoView() override;

  // True when the view handled the command.
  virtual bool OnCommand(CommandId command);

  CKarvoDoc* Document() const { return m_document; }
  std::int32_t DeveloperMode() const { return m_modes.developer; }
  std::int32_t MaintenanceMode() const { return m_modes.maintenance; }
  bool WindowPlaced() const { return m_windowPlaced; }

  // --- what the main frame asks of the view (the screen fills these in) ---
  // Lays out the controls once, at start-up.
  virtual void ArrangeControls() {}
  // The unit finished its initialisation and the view took it into service.
  bool UnitInitialised() const { return m_unitInitialised; }
  void SetUnitInitialised(bool initialised) { m_unitInitialised = initialised; }
  // The unit is gone (lost, or the PC goes to sleep): leave any running operation
  // and show the disconnected state.
  virtual void OnUnitGone() { m_unitInitialised = false; }
  virtual void RefreshStatusDisplay() {}
  virtual void RefreshControls() {}
  // The measurement parameters sent with request 0x82.
  const SMsrParamBlock& MeasurementParams() const { return m_measurementParams; }
  SMsrParamBlock& MeasurementParams() { return m_measurementParams; }
  // True while the view keeps the live image stopped (a run, a dialog that took it over).
  virtual bool HoldsLiveImage() const { return false; }
  // The frame became active or inactive; the caption strip follows.
  virtual void SetFrameActive(bool active) { m_frameActive = active; }
  bool FrameActive() const { return m_frameActive; }
  // The per-step routine of a measurement run, called by the measurement unit in Run mode.
  static void RunStepRoutine(void* view) { static_cast<CKarvoView*>(view)->RunStep(); }
  virtual void RunStep() {}

  // Asks whether to end the program; the exit dialog by default (tests replace it).
  void SetExitConfirmation(std::function<bool(QWidget*)> confirm) { m_confirmExit = std::move(confirm); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Esc: ask, then end the program.
  void OnEscKeyDown();
  // The exit command goes to the frame, which passes it to the application.
  void IssueExit();
  // Asks the frame to show or hide its caption (the frame owns the window style).
  void RequestCaptionToggle();

 private:
  CKarvoDoc* m_document;
  SViewModes m_modes;
  bool m_windowPlaced = false;
  bool m_unitInitialised = false;
  bool m_frameActive = false;
  SMsrParamBlock m_measurementParams;
  std::function<bool(QWidget*)> m_confirmExit;
};
