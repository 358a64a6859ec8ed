#pragma once
// One open record file in the viewer: its header panel beside its developed image, and what
// could not be read, and the run's picks in a table below the header. Follows a file that is still being written (checked once a second).
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "viewer/record_lines.h"

class CPicksTable;
class CPicksWorker;

class CRecordView;
class QFormLayout;

class CRecordPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFollowMs = 1000;

  explicit CRecordPage(const QString& path, QWidget* parent = nullptr);
  ~CRecordPage() override;

  const QString& Path() const { return m_path; }
  bool Readable() const { return m_lines.IsOpen(); }
  CRecordLines& Lines() { return m_lines; }
  CRecordView* View() const { return m_view; }
  CPicksTable* PicksTable() const { return m_picksTable; }
  // The run's picks have been read or picked (or could not be).
  bool PicksSettled() const { return m_picksSettled; }
  // What cannot be read, as shown above the image (empty when all is well).
  QString Problem() const { return m_problem->text(); }
  QString HeaderText() const;  // the header panel's texts, one line each
  // Checks the file for growth now (the timer does it every kFollowMs).
  void Follow();

 signals:
  void CursorMoved(const QString& readout);

 private:
  void FillHeader();
  void ShowProblem();
  void ShowSnapshot(const QString& path);
  void StartPicks();
  void TakePicks();

  QString m_path;
  CRecordLines m_lines;
  CRecordView* m_view = nullptr;
  QLabel* m_problem = nullptr;
  QFormLayout* m_header = nullptr;
  QTimer m_follow;
  int m_filledLines = -1;
  CPicksTable* m_picksTable = nullptr;
  bool m_picksSettled = false;
  std::unique_ptr<CPicksWorker> m_picksWorker;  // last: its thread ends before the rest goes
};
