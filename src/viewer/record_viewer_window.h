#pragma once
// The record viewer: one tab per record file, a tool bar (open, zoom, go to depth, export, hole
// report) and the cursor's depth and azimuth in the status bar. Needs no unit and never touches the device
// link, so it runs beside the operator screen or on its own (karvo --view).
#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

class CRecordPage;
class QLabel;
class QProgressBar;
class QTabWidget;

class CRecordViewerWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit CRecordViewerWindow(QWidget* parent = nullptr);
  ~CRecordViewerWindow() override;

  // Opens each file in a tab of its own (a file already open gets its tab shown).
  void OpenFiles(const QStringList& paths);
  CRecordPage* CurrentPage() const;
  QTabWidget* Tabs() const { return m_tabs; }
  QString CursorText() const;

  // The file dialog's filter.
  static QString FileFilter();
  // Where the file dialog opens while no file is shown (the record folder).
  void SetStartFolder(const QString& folder) { m_startFolder = folder; }
  // The file dialog; tests answer it themselves.
  using FileChooser = std::function<QStringList(QWidget* parent, const QString& folder, const QString& filter)>;
  void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
  // The chooser windows made from now on start with (empty: the file dialog).
  static void SetDefaultFileChooser(FileChooser chooser);

  // Exports of the current page; the JPEG one as `vorlx export` makes it (sections and depth
  // file included), run on a worker thread. Both return an error text, empty on success.
  QString ExportVisiblePng(const QString& path);
  QString ExportJpegNow(const QString& recordPath, const QString& jpegPath);
  bool ExportRunning() const { return m_exportThread.joinable() && m_exportBusy; }

  // The save dialog (title, proposed path, filter); tests answer it themselves. Empty: cancelled.
  using SaveChooser = std::function<QString(QWidget* parent, const QString& title, const QString& proposed,
                                            const QString& filter)>;
  void SetSaveChooser(SaveChooser chooser) { m_saveChooser = std::move(chooser); }
  // The hole report of the current page's file, written on a worker thread with its progress in
  // the status bar; ReportFinished tells the end (error text, empty on success).
  bool ReportRunning() const { return m_reportThread.joinable() && m_reportBusy; }
  QProgressBar* ReportProgress() const { return m_reportProgress; }
  QString ReportStatus() const;

  // Without a window manager there is no title bar to close it with: the tool bar's button or Esc.
 signals:
  void Closed();
  void ReportFinished(const QString& error);

 protected:
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void OnOpen();
  void OnGoToDepth();
  void OnExportJpeg();
  void OnExportPng();
  void OnReport();

 private:
  void ZoomCurrent(int zoom);
  void FinishExport(const QString& message);
  void FinishReport(const QString& pdfPath, const QString& error);

  QString m_startFolder;
  FileChooser m_chooser;
  QTabWidget* m_tabs = nullptr;
  QLabel* m_cursor = nullptr;
  std::thread m_exportThread;
  std::atomic<bool> m_exportBusy{false};
  SaveChooser m_saveChooser;
  QLabel* m_reportStatus = nullptr;
  QProgressBar* m_reportProgress = nullptr;
  std::thread m_reportThread;
  std::atomic<bool> m_reportBusy{false};
};
