#include "run/msr_run_control.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

#include "platform/karvo_doc.h"
#include "platform/posted_command.h"
#include "imaging/dev_img_jpeg_export.h"
#include "imaging/vw_proj_img.h"
#include "picking/record_picks.h"
#include "platform/command_ids.h"
#include "platform/drives.h"
#include "platform/ui_text.h"
#include "record/folder_dialogs_qt.h"
#include "run/msr_setup_dlg.h"
#include "run/run_recovery.h"

namespace {

// Taken where the run finishes (the link's side): the view's axis, margins and font are set
// once when it is laid out, before the link's thread starts. The task owns copies of them.
CMsrExportWorker::Task ExportTask(const CVwProjImg& image, const std::string& recordPath,
                                  const std::optional<SRunLosses>& losses) {
  auto job = std::make_shared<CDevImgJpegExport>(image.ExportSetup(), image.LabelFont());
  job->Export().SetRunLosses(losses);
  return [job, recordPath](const CMsrExportWorker::Progress& progress) -> std::string {
    job->SetProgress(progress);
    // The run's planar features go into its depth file (none when the file cannot be picked).
    job->Export().SetDepthFilePicks(RecordPicksJson(recordPath));
    const EDevImgExport result = job->Run(recordPath);
    if (result == EDevImgExport::kOk || result == EDevImgExport::kNoLines) return {};
    return job->ErrorText().empty() ? CDevImgExport::ResultName(result) : job->ErrorText();
  };
}

}  // namespace

CMsrRunControl::CMsrRunControl(const SMsrRunLink& link, SMsrParamBlock& params, IMsrRunScreen& screen,
                               QWidget* view, const CVwProjImg& image, CKarvoDoc& doc, ILinkExecutor* exec)
    : m_exec(exec),
      m_queue(screen, m_poster, CQtCommandPoster::TargetOf(view), ID_APM_RUN_SCREEN),
      m_screen(*this, screen, m_queue),
      m_view(view),
      m_image(image),
      m_doc(doc),
      m_worker([this](const std::string& path, const std::optional<SRunLosses>& losses) {
        return ExportTask(m_image, path, losses);
      }),
      m_run(link, params, &m_screen, &m_worker),
      m_drives(std::make_unique<CPosixDriveProbe>()) {
  m_run.SetSaveFolder(m_doc.SaveFolder());
  m_run.SetSpeedWarnLevel(m_doc.ApOpt().spdWarnLvl);
  m_run.SetLivePicking(m_doc.ShowPicksOnStrip());
  // The last confirmed job name, operator and diameter; never the hole number.
  CVorlHeader offered = m_run.NextHeader();
  const SLastSetup& last = m_doc.LastSetup();
  if (!offered.m_jobName.SetUtf8(last.jobName)) offered.m_jobName.Clear();
  if (!offered.m_operatorName.SetUtf8(last.operatorName)) offered.m_operatorName.Clear();
  offered.m_holeDiameterMm = last.holeDiameterMm;
  m_run.OfferHeader(offered);
  Publish();
}

void CMsrRunControl::Publish() {
  m_armed.store(m_run.IsArmed());
  m_running.store(m_run.IsRunning());
  m_recording.store(m_run.IsRecording());
  m_fileOpen.store(m_run.RecordFileOpen());
}

CMsrRunControl::~CMsrRunControl() = default;

void CMsrRunControl::SetScanSetup(std::function<void()> scanSetup, std::function<bool()> scanAllowed) {
  m_scanSetup = std::move(scanSetup);
  m_scanAllowed = std::move(scanAllowed);
}

void CMsrRunControl::RecoverCutShortRuns(const std::string& dataFolder) {
  const std::string folder = m_doc.SaveFolder();
  if (folder.empty()) return;
  const std::string list = dataFolder + "recovered-runs.lst";
  std::vector<std::string> runs = RunsWithoutPicture(folder, LoadTriedRuns(list));
  const std::vector<std::string> givenUp = GivenUpRuns(folder, list);
  Do([&] { m_run.RecoverRuns(std::move(runs), list, givenUp); });
}

void CMsrRunControl::AfterSaveFolderCheck() {
  if (!m_dataFolder.empty()) RecoverCutShortRuns(m_dataFolder);
}

void CMsrRunControl::OnUnitGone() {
  CMsrRunControl* self = this;
  const CLinkTask end([self] {
    self->m_run.ForcedEnd();
    self->Publish();
  });
  if (m_exec == nullptr || !m_exec->Post(end)) Do([&] { end(); });
}

void CMsrRunControl::Arm(bool recording) {
  const std::string folder = m_doc.SaveFolder();
  // The run asks the queue how many rows the strip shows before the screen could answer.
  m_queue.SetStripRows(m_image.StripRect().height());
  CMsrRun::EArm armed = CMsrRun::EArm::Refused;
  Do([&] {
    m_run.SetSaveFolder(folder);
    armed = m_run.Arm(recording);
  });
  // Before the first setup F8 / F3 open the setup as F1 does, with every step
  // the view takes around it (the live picture lent and taken back among them).
  if (armed == CMsrRun::EArm::NeedsSetup) PostCommand(m_view, IDC_BTN_MSR_SETUP);
}

void CMsrRunControl::StartArmed(bool raise) {
  bool start = false;
  Do([&] { start = m_run.RodPressed(raise); });
  if (start) PostCommand(m_view, ID_APM_RUN_MEASURE);
}

bool CMsrRunControl::MeasurementSetup(QWidget* parent) {
  if (IsArmed() || IsRunning()) return false;
  CVorlHeader next;
  Do([&] { next = m_run.NextHeader(); });
  CMsrSetup setup(next, m_doc.SaveFolder());
  CFolderDialogsQt dialogs(parent);
  const bool scanEnabled = m_scanAllowed ? m_scanAllowed() : false;
  if (!CMsrSetupDlg::Run(parent, setup, dialogs, *m_drives, scanEnabled, m_scanSetup)) return false;
  Do([&] { m_run.ConfirmSetup(setup.Header()); });
  if (setup.FolderChanged(m_doc.SaveFolder()) && !m_doc.WriteSaveFolder(setup.Folder()))
    dialogs.ShowInfo(UiText("CMsrRunControl", "「記録ファイル保存先」を設定に保存できませんでした。"));
  const CVorlHeader& confirmed = setup.Header();
  const SLastSetup last{confirmed.m_jobName.Utf8(), confirmed.m_operatorName.Utf8(), confirmed.m_holeDiameterMm};
  if (last != m_doc.LastSetup() && !m_doc.WriteLastSetup(last))
    dialogs.ShowInfo(UiText("CMsrRunControl", "作業名・作業者・孔径を設定に保存できませんでした。"));
  bool sent = false;
  Do([&] {
    m_run.SetSaveFolder(setup.Folder());
    sent = m_run.SendParameters();
  });
  if (!sent)
    dialogs.ShowInfo(UiText("CMsrRunControl", "計測パラメータを装置に送れませんでした。計測開始時にもう一度送ります。"));
  return true;
}

void CMsrRunControl::StopForExit() {
  bool busy = false;
  Do([&] {
    m_run.StopForExit(false);
    busy = m_run.ExportBusy();
  });
  if (!busy) return;
  // The JPEG of the last run is made to the end, with its progress in sight.
  const QString saving = QString::fromStdString(UiText("CMsrRunControl", "展開画像を保存しています…"));
  QProgressDialog progress(saving, QString(), 0, 100, m_view);
  progress.setWindowTitle(QStringLiteral("info"));
  progress.setMinimumDuration(0);
  progress.setWindowModality(Qt::ApplicationModal);
  while (busy) {
    progress.setValue(m_worker.Percent());
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(30);
    Do([&] {
      m_run.OnViewUpdate();
      busy = m_run.ExportBusy();
    });
  }
}
