/*
 * The window holds one CRecordPage per tab and sends each tool-bar action to the current page.
 * JPEG export and the hole report each run on a std::thread of their own. Each worker posts its
 * result back with a queued invokeMethod, and FinishExport or FinishReport then clears the busy
 * flag and shows the outcome on the UI thread. A busy flag together with a joinable thread blocks
 * a second start. A finished thread is joined before a new one replaces it, and again in the
 * destructor. The file and save choosers are function objects so tests can answer them; each
 * window copies the static default chooser when it is constructed.
 */
#include "viewer/record_viewer_window.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <memory>

#include "imaging/axis_label_font.h"
#include "imaging/dev_img_jpeg_export.h"
#include "report/hole_report.h"
#include "report/qt_pdf_canvas.h"
#include "viewer/record_page.h"
#include "viewer/record_view.h"

namespace {
// A function-local static, so it exists on first use; windows constructed after
// SetDefaultFileChooser copy the new value, and earlier ones keep theirs.
CRecordViewerWindow::FileChooser& DefaultChooser() {
  static CRecordViewerWindow::FileChooser chooser;
  return chooser;
}
}  // namespace

void CRecordViewerWindow::SetDefaultFileChooser(FileChooser chooser) { DefaultChooser() = std::move(chooser); }

CRecordViewerWindow::CRecordViewerWindow(QWidget* parent) : QMainWindow(parent) {
  // An empty default falls back to the multi-file open dialog below.
  m_chooser = DefaultChooser();
  if (!m_chooser)
    m_chooser = [](QWidget* owner, const QString& folder, const QString& filter) {
      return QFileDialog::getOpenFileNames(owner, tr("記録ファイルを開く"), folder, filter);
    };
  // The save chooser has no static default; only SetSaveChooser replaces it, per window.
  m_saveChooser = [](QWidget* owner, const QString& title, const QString& proposed, const QString& filter) {
    return QFileDialog::getSaveFileName(owner, title, proposed, filter);
  };
  setWindowTitle(tr("記録ビューア"));
  setObjectName(QStringLiteral("recordViewer"));
  resize(1280, 860);
  m_tabs = new QTabWidget(this);
  m_tabs->setTabsClosable(true);
  m_tabs->setDocumentMode(true);
  setCentralWidget(m_tabs);
  // removeTab does not delete the widget, so the page is deleted here after leaving the tab
  // widget.
  connect(m_tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
    QWidget* page = m_tabs->widget(index);
    m_tabs->removeTab(index);
    delete page;
  });
  // The readout came from the previous page, so it is cleared when another tab becomes current;
  // m_cursor is set later in this constructor, before any tab can exist.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this] { m_cursor->clear(); });

  QToolBar* bar = addToolBar(tr("記録ビューア"));
  bar->setObjectName(QStringLiteral("viewerTools"));
  bar->setMovable(false);
  // Adds a tool-bar action whose tooltip shows its shortcut and connects it to slot, which may be
  // a member pointer or a lambda; the action is returned so a caller can set more on it, as the
  // report action gets its object name.
  auto action = [this, bar](const QString& text, const QKeySequence& key, auto slot) {
    QAction* a = bar->addAction(text);
    a->setShortcut(key);
    a->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  action(tr("開く"), QKeySequence::Open, &CRecordViewerWindow::OnOpen);
  bar->addSeparator();
  // The number is the index into kZooms in ZoomCurrent.
  action(tr("幅に合わせる"), QKeySequence(Qt::CTRL | Qt::Key_0), [this] { ZoomCurrent(0); });
  action(tr("1:1"), QKeySequence(Qt::CTRL | Qt::Key_1), [this] { ZoomCurrent(1); });
  action(tr("2:1"), QKeySequence(Qt::CTRL | Qt::Key_2), [this] { ZoomCurrent(2); });
  action(tr("深度圧縮"), QKeySequence(Qt::CTRL | Qt::Key_3), [this] { ZoomCurrent(3); });
  action(tr("深度へ移動"), QKeySequence(Qt::CTRL | Qt::Key_G), &CRecordViewerWindow::OnGoToDepth);
  bar->addSeparator();
  action(tr("JPEG出力"), QKeySequence(Qt::CTRL | Qt::Key_E), &CRecordViewerWindow::OnExportJpeg);
  action(tr("表示部分をPNG出力"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &CRecordViewerWindow::OnExportPng);
  action(tr("報告書PDF"), QKeySequence(Qt::CTRL | Qt::Key_R), &CRecordViewerWindow::OnReport)
      ->setObjectName(QStringLiteral("reportAction"));
  bar->addSeparator();
  action(tr("閉じる"), QKeySequence(Qt::Key_Escape), &QWidget::close);
  // Closes the current tab by emitting the same signal as the tab's close button, so the deleting
  // lambda above handles it; with no tabs it does nothing. Added to the window, so it works
  // without a tool-bar button.
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence::Close);
  connect(close, &QAction::triggered, this, [this] {
    if (m_tabs->count() > 0) emit m_tabs->tabCloseRequested(m_tabs->currentIndex());
  });
  addAction(close);

  m_cursor = new QLabel(this);
  m_cursor->setObjectName(QStringLiteral("cursorReadout"));
  statusBar()->addPermanentWidget(m_cursor, 1);
  // Beside the cursor's readout, which takes the bar's width and would hide a temporary message.
  m_reportStatus = new QLabel(this);
  m_reportStatus->setObjectName(QStringLiteral("reportStatus"));
  statusBar()->addPermanentWidget(m_reportStatus);
  m_reportProgress = new QProgressBar(this);
  m_reportProgress->setObjectName(QStringLiteral("reportProgress"));
  m_reportProgress->setRange(0, 100);
  m_reportProgress->setMaximumWidth(240);
  m_reportProgress->hide();
  statusBar()->addPermanentWidget(m_reportProgress);
}

// Closed is emitted after the base handler on every close event the window receives.
void CRecordViewerWindow::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  emit Closed();
}

// A std::thread still joinable at destruction would call std::terminate, so both are joined; this
// blocks until a running export or report ends.
CRecordViewerWindow::~CRecordViewerWindow() {
  if (m_exportThread.joinable()) m_exportThread.join();
  if (m_reportThread.joinable()) m_reportThread.join();
}

QString CRecordViewerWindow::FileFilter() { return tr("記録ファイル (*.vorlx *.VORLX)"); }

// Paths are made absolute before comparing, so one file named relatively and absolutely gets one
// tab; a path repeated in the list finds the tab its first copy opened.
void CRecordViewerWindow::OpenFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    bool shown = false;
    for (int i = 0; i < m_tabs->count() && !shown; ++i) {
      auto* page = qobject_cast<CRecordPage*>(m_tabs->widget(i));
      if (page != nullptr && page->Path() == absolute) {
        m_tabs->setCurrentIndex(i);
        shown = true;
      }
    }
    if (shown) continue;
    auto* page = new CRecordPage(absolute, m_tabs);
    // Every page writes its cursor readout straight into the one status-bar label.
    connect(page, &CRecordPage::CursorMoved, m_cursor, &QLabel::setText);
    const int index = m_tabs->addTab(page, QFileInfo(absolute).fileName());
    m_tabs->setTabToolTip(index, absolute);
    m_tabs->setCurrentIndex(index);
    // Focus goes to the view so its scrolling keys work at once.
    page->View()->setFocus();
  }
}

CRecordPage* CRecordViewerWindow::CurrentPage() const {
  return qobject_cast<CRecordPage*>(m_tabs->currentWidget());
}

QString CRecordViewerWindow::CursorText() const { return m_cursor->text(); }
QString CRecordViewerWindow::ReportStatus() const { return m_reportStatus->text(); }

void CRecordViewerWindow::OnOpen() {
  const CRecordPage* page = CurrentPage();
  // The dialog opens beside the current file; with no page it opens in m_startFolder, which is
  // empty unless SetStartFolder was called.
  const QString folder = page != nullptr ? QFileInfo(page->Path()).absolutePath() : m_startFolder;
  // A cancelled chooser returns an empty list, so nothing opens.
  OpenFiles(m_chooser(this, folder, FileFilter()));
}

void CRecordViewerWindow::ZoomCurrent(int zoom) {
  CRecordPage* page = CurrentPage();
  if (page == nullptr) return;
  // zoom indexes this array directly; the four actions pass only 0 to 3.
  static constexpr EViewZoom kZooms[] = {EViewZoom::kFitWidth, EViewZoom::kOneToOne, EViewZoom::kTwoToOne,
                                         EViewZoom::kDepthCompressed};
  page->View()->SetZoom(kZooms[zoom]);
}

void CRecordViewerWindow::OnGoToDepth() {
  CRecordPage* page = CurrentPage();
  // With no rows there is no depth range to offer.
  if (page == nullptr || page->Lines().Rows() <= 0) return;
  const CRecordLines& lines = page->Lines();
  bool ok = false;
  // The dialog works in metres with three decimals and limits input to [upper, lower], starting at
  // the viewport's top depth; e.g. UpperUm 12345000 is shown as 12.345.
  const double upper = lines.UpperUm() / 1e6, lower = lines.LowerUm() / 1e6;
  const double depth = QInputDialog::getDouble(this, tr("深度へ移動"),
                                               tr("深度 (m, %1 〜 %2)").arg(upper, 0, 'f', 3).arg(lower, 0, 'f', 3),
                                               page->View()->TopDepthUm() / 1e6, upper, lower, 3, &ok);
  // llround avoids truncation on the way back: 12.345 m, stored as 12.344999…, still gives
  // 12345000 µm.
  if (ok) page->View()->GoToDepth(static_cast<std::int64_t>(std::llround(depth * 1e6)));
}

QString CRecordViewerWindow::ExportVisiblePng(const QString& path) {
  CRecordPage* page = CurrentPage();
  if (page == nullptr) return tr("開いている記録ファイルがありません。");
  // VisibleImage waits for the viewport's tiles first; a null picture and a failed save give the
  // same error text.
  const QImage picture = page->View()->VisibleImage();
  if (picture.isNull() || !picture.save(path, "PNG")) return tr("PNG ファイルを書けません: %1").arg(path);
  return {};
}

void CRecordViewerWindow::OnExportPng() {
  CRecordPage* page = CurrentPage();
  if (page == nullptr) return;
  const QFileInfo record(page->Path());
  const QString path = QFileDialog::getSaveFileName(
      this, tr("表示部分をPNG出力"), record.dir().filePath(record.completeBaseName() + QStringLiteral("_view.png")),
      tr("PNG 画像 (*.png)"));
  if (path.isEmpty()) return;
  const QString error = ExportVisiblePng(path);
  if (!error.isEmpty()) QMessageBox::warning(this, QStringLiteral("info"), error);
}

namespace {

// Made on the UI thread: the export copies the font it is given.
std::unique_ptr<CDevImgJpegExport> MakeExporter() {
  // The label font's measured width and height set the export layout through ViewSetup.
  const QFont font = CAxisLabelFont::Make();
  int w = 0, h = 0;
  CAxisLabelFont::LabelSize(font, &w, &h);
  return std::make_unique<CDevImgJpegExport>(CDevImgExport::ViewSetup(w, h), font);
}

// Empty text on kOk; otherwise the record's file name followed by the exporter's error text.
QString RunExport(CDevImgJpegExport& exporter, const QString& recordPath, const QString& jpegPath) {
  const EDevImgExport result = exporter.Run(recordPath.toStdString(), jpegPath.toStdString());
  if (result == EDevImgExport::kOk) return {};
  return QStringLiteral("%1: %2").arg(QFileInfo(recordPath).fileName(),
                                      QString::fromStdString(exporter.ErrorText()));
}

}  // namespace

// Runs synchronously on the calling thread with a fresh exporter.
QString CRecordViewerWindow::ExportJpegNow(const QString& recordPath, const QString& jpegPath) {
  const auto exporter = MakeExporter();
  return RunExport(*exporter, recordPath, jpegPath);
}

void CRecordViewerWindow::OnExportJpeg() {
  CRecordPage* page = CurrentPage();
  // ExportRunning holds only while a thread exists and the busy flag is set, so a second export is
  // refused until FinishExport clears the flag.
  if (page == nullptr || ExportRunning()) return;
  const QFileInfo record(page->Path());
  const QString jpeg = QFileDialog::getSaveFileName(
      this, tr("JPEG出力"), record.dir().filePath(record.completeBaseName() + QStringLiteral(".jpg")),
      tr("JPEG 画像 (*.jpg)"));
  if (jpeg.isEmpty()) return;
  // A finished thread stays joinable, and assigning to a joinable std::thread terminates. With the
  // flag clear, the old worker has already queued its result, so this join only waits for it to
  // return.
  if (m_exportThread.joinable()) m_exportThread.join();
  m_exportBusy = true;
  statusBar()->showMessage(tr("JPEG を出力しています…"));
  // Long runs take seconds; the window stays usable meanwhile.
  m_exportThread = std::thread([this, exporter = MakeExporter(), recordPath = page->Path(), jpeg] {
    const QString error = RunExport(*exporter, recordPath, jpeg);
    // Queued so FinishExport runs on the UI thread, where widgets may be touched.
    QMetaObject::invokeMethod(this, [this, error] { FinishExport(error); }, Qt::QueuedConnection);
  });
}

void CRecordViewerWindow::FinishExport(const QString& error) {
  m_exportBusy = false;
  if (error.isEmpty()) {
    // A success message stays for 5000 ms.
    statusBar()->showMessage(tr("JPEG を出力しました。"), 5000);
  } else {
    statusBar()->clearMessage();
    QMessageBox::warning(this, QStringLiteral("info"), tr("JPEG を出力できませんでした。\n%1").arg(error));
  }
}

void CRecordViewerWindow::OnReport() {
  CRecordPage* page = CurrentPage();
  if (page == nullptr || ReportRunning()) return;
  const QString recordPath = page->Path();
  const QString proposed = QString::fromStdString(CHoleReport::DefaultPdfPath(recordPath.toStdString()));
  // An empty path from the chooser means cancelled.
  const QString pdfPath = m_saveChooser(this, tr("報告書PDF"), proposed, tr("PDF 文書 (*.pdf)"));
  if (pdfPath.isEmpty()) return;
  // Same reason as the export: a finished, unjoined thread must be joined before reassignment.
  if (m_reportThread.joinable()) m_reportThread.join();
  m_reportBusy = true;
  m_reportProgress->setValue(0);
  m_reportProgress->show();
  m_reportStatus->setText(tr("報告書を作成しています…"));
  // A long run takes seconds to minutes; the window stays usable meanwhile.
  m_reportThread = std::thread([this, recordPath, pdfPath] {
    SReportInput input;
    input.recordPath = recordPath.toStdString();
    input.pdfPath = pdfPath.toStdString();
    // Lives in the worker lambda; the progress callback holds it by reference, which stays valid
    // because report.Write returns before the lambda ends.
    int shown = -1;
    input.progress = [this, &shown](int permille) {
      // Permille becomes whole percent, and an update is queued only when the percent changes:
      // permille 0 to 9 all give 0, so there are at most 101 updates instead of 1001.
      const int percent = permille / 10;
      if (percent == shown) return;
      shown = percent;
      // The bar is the context object, so setValue runs on the bar's thread and not on the worker.
      QMetaObject::invokeMethod(m_reportProgress, [bar = m_reportProgress, percent] { bar->setValue(percent); },
                                Qt::QueuedConnection);
    };
    CQtPdfCanvas canvas;
    CHoleReport report;
    QString error;
    // Any result other than kOk becomes the report's error text; error stays empty on success.
    if (report.Write(input, canvas) != EReportResult::kOk) error = QString::fromStdString(report.ErrorText());
    QMetaObject::invokeMethod(this, [this, pdfPath, error] { FinishReport(pdfPath, error); }, Qt::QueuedConnection);
  });
}

void CRecordViewerWindow::FinishReport(const QString& pdfPath, const QString& error) {
  m_reportBusy = false;
  m_reportProgress->hide();
  if (error.isEmpty()) {
    const QString done = tr("報告書を書きました: %1").arg(pdfPath);
    m_reportStatus->setText(done);
    // Clears the success text after 10 s only if it is still shown, so a newer status text
    // survives.
    QTimer::singleShot(10000, m_reportStatus, [label = m_reportStatus, done] {
      if (label->text() == done) label->clear();
    });
  } else {
    m_reportStatus->clear();
    // Not modal in the loop's sense: the viewer keeps running (and tests can read it).
    auto* box = new QMessageBox(QMessageBox::Warning, tr("報告書PDF"),
                                tr("報告書を書けませんでした (PDF は作成されていません)。\n%1\n%2").arg(pdfPath, error),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("reportError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
  // Emitted on both outcomes, after the busy flag and status bar are updated.
  emit ReportFinished(error);
}
