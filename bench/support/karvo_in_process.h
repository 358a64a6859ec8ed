#pragma once
// The whole program in a benchmark's own process on the simulated unit: a scratch home with the
// record folder already chosen, and a recording run started the way an operator starts one.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/karvo_app.h"
#include "platform/posted_command.h"
#include "run/msr_run_control.h"
#include "screen/karvo_view.h"
#include "screen/view_controls.h"

namespace bench_karvo {

// The record folder of a home made by UseScratchHome.
inline std::string RecordFolder(const std::string& home) { return home + "/Documents/Karvo"; }

// `home` becomes HOME, on a local disk (the record folder check wants a fixed drive), with an
// empty record folder already chosen: the first start's folder question would sit over the screen.
inline void UseScratchHome(const std::string& home) {
  QDir().mkpath(QString::fromStdString(home + "/Documents"));
  QDir().mkpath(QString::fromStdString(home + "/tmp"));
  QDir().mkpath(QString::fromStdString(home + "/runtime"));
  // Qt wants the runtime folder private, else it warns at every start.
  QFile::setPermissions(QString::fromStdString(home + "/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setenv("HOME", home.c_str(), 1);
  setenv("TMPDIR", (home + "/tmp").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
  QDir().mkpath(QString::fromStdString(home + "/.config/OstrelApps"));
  QDir(QString::fromStdString(RecordFolder(home))).removeRecursively();
  QDir().mkpath(QString::fromStdString(RecordFolder(home)));
  if (FILE* conf = std::fopen((home + "/.config/OstrelApps/Karvo.conf").c_str(), "w")) {
    std::fprintf(conf, "[Param]\nSaveFolder=%s/\n", RecordFolder(home).c_str());
    std::fclose(conf);
  }
}

inline CMsrRunControl* RunControl(CKarvoApp& app) {
  return app.View() != nullptr ? dynamic_cast<CMsrRunControl*>(&app.View()->Run()) : nullptr;
}

// Setup confirmed, F8, lower: what an operator does to start a recording run. `startCallMs` gets
// how long the start command itself took. True when the run is armed or running.
inline bool StartRecordingRun(CKarvoApp& app, double* startCallMs = nullptr) {
  CKarvoView* view = app.View();
  CMsrRunControl* control = RunControl(app);
  if (control == nullptr || !view->UnitInitialised()) return false;
  CVorlHeader header;
  header.m_holeDiameterMm = 66.0;
  control->Run().ConfirmSetup(header);
  if (!control->Run().SendParameters()) std::fputs("the measurement parameters were not sent\n", stderr);
  view->OnCommand(static_cast<CommandId>(view_ctl::kRecordRun));
  view->OnCommand(static_cast<CommandId>(view_ctl::kLower));
  // The start itself is posted by the rod key.
  const auto start = std::chrono::steady_clock::now();
  QCoreApplication::sendPostedEvents(view, CCommandEvent::EventType());
  if (startCallMs != nullptr)
    *startCallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return control->Run().IsArmed() || control->Run().IsRunning();
}

// F8 during a run: the stop; the finish and the JPEG follow on later ticks.
inline void StopRecordingRun(CKarvoApp& app) {
  if (app.View() != nullptr) app.View()->OnCommand(static_cast<CommandId>(view_ctl::kRecordRun));
}

}  // namespace bench_karvo
