#pragma once
// One open record file in the viewer: its header panel beside its developed image, and what
// could not be read. Follows a file that is still being written (checked once a second).
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "viewer/record_lines.h"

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

  QString m_path;
  CRecordLines m_lines;
  CRecordView* m_view = nullptr;
  QLabel* m_problem = nullptr;
  QFormLayout* m_header = nullptr;
  QTimer m_follow;
  int m_filledLines = -1;
};
