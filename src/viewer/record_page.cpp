/*
 * Builds the page for one record file: a problem banner on top, the header form and picks table in
 * a side column, and the scrolling image view beside them. The constructor opens m_lines first, so
 * the view, the header and the banner all read the same CRecordLines. The picks come from a
 * CPicksWorker whose completion is queued back onto the page's thread into TakePicks(). A timer
 * calls Follow(), which refreshes a growing file and then redraws the view and rebuilds the header
 * and banner.
 */
#include "viewer/record_page.h"

#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "viewer/depth_file_fills.h"
#include "viewer/picks_table.h"
#include "viewer/picks_worker.h"
#include "viewer/record_view.h"
#include "viewer/run_snapshots.h"

namespace {

// Three decimals of a metre; e.g. 1.25 prints as 1.250 m.
QString Metres(double m) { return QStringLiteral("%1 m").arg(m, 0, 'f', 3); }

}  // namespace

CRecordPage::CRecordPage(const QString& path, QWidget* parent) : QWidget(parent), m_path(path) {
  const bool opened = m_lines.Open(path.toStdString());

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_problem = new QLabel(this);
  m_problem->setObjectName(QStringLiteral("problem"));
  m_problem->setWordWrap(true);
  m_problem->setStyleSheet(QStringLiteral("QLabel { background: #fff3c0; color: #600; padding: 4px; }"));
  outer->addWidget(m_problem);

  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("header"));
  m_header = new QFormLayout(panel);
  panel->setMinimumWidth(260);
  panel->setMaximumWidth(340);
  auto* side = new QVBoxLayout;
  side->addWidget(panel, 0);
  m_picksTable = new CPicksTable(this);
  m_picksTable->setMinimumWidth(260);
  m_picksTable->setMaximumWidth(CPicksTable::kMaxWidth);
  side->addWidget(m_picksTable, 1);
  row->addLayout(side, 0);
  m_view = new CRecordView(m_lines, this);
  row->addWidget(m_view, 1);
  connect(m_view, &CRecordView::CursorMoved, this, &CRecordPage::CursorMoved);
  connect(m_view, &CRecordView::SnapshotClicked, this, &CRecordPage::ShowSnapshot);

  if (opened) {
    m_view->SetSnapshots(FindViewerSnapshots(path.toStdString()));
    const SViewerDepthFills fills = ReadDepthFileFills(path);
    // -1 marks a depth file that listed no fill count, which FillHeader() shows differently from
    // zero.
    m_filledLines = fills.listed ? fills.lines : -1;
    m_view->SetFills(fills);
    m_view->LinesChanged();
    StartPicks();
  } else {
    m_picksTable->ShowFailure(tr("記録ファイルを読めません。"));
    // With no readable file there is nothing to pick, so the picks count as settled at once.
    m_picksSettled = true;
  }
  FillHeader();
  ShowProblem();

  m_follow.setInterval(kFollowMs);
  connect(&m_follow, &QTimer::timeout, this, &CRecordPage::Follow);
  // The follow timer runs only for an opened file, since Follow() would return at once otherwise.
  if (opened) m_follow.start();
}

// Defined here, where CPicksWorker is a complete type, so the unique_ptr can destroy it.
CRecordPage::~CRecordPage() = default;

void CRecordPage::StartPicks() {
  m_picksTable->ShowPicking();
  connect(m_picksTable, &CPicksTable::DepthChosen, this, [this](std::int64_t depthUm) {
    // The pick's depth in the middle of the view, its trace above and below it.
    const double halfView = m_view->viewport()->height() / 2.0 / m_view->Scale().y * m_lines.StepUm();
    // halfView is half the viewport height turned into rows and then micrometres: 600 pixels at 2
    // pixels per row with a 1000 µm step give 150000 µm, so a pick at 5000000 puts the top at
    // 4850000.
    const auto top = static_cast<std::int64_t>(std::llround(static_cast<double>(depthUm) - halfView));
    // Clamping keeps GoToDepth() from refusing a top that lies above the run, as it would for a
    // pick near the start.
    m_view->GoToDepth(std::clamp<std::int64_t>(top, m_lines.UpperUm(), m_lines.LowerUm()));
  });
  m_picksWorker = std::make_unique<CPicksWorker>(m_path.toStdString(), [this] {
    // The worker calls back on its own thread, so TakePicks() is queued onto the page's thread.
    QMetaObject::invokeMethod(this, [this] { TakePicks(); }, Qt::QueuedConnection);
  });
}

void CRecordPage::TakePicks() {
  if (!m_picksWorker) return;
  std::optional<SRunPicks> found = m_picksWorker->Take();
  // Take() hands the result out only once, so a later call finds nothing and returns.
  if (!found) return;
  m_picksSettled = true;
  if (found->source == ERunPicksSource::kNone) {
    m_picksTable->ShowFailure(QString::fromStdString(found->reason));
    return;
  }
  m_picksTable->SetPicks(found->picks, found->source == ERunPicksSource::kDepthFile);
  // The table is filled first, because the vector is then moved into the view.
  m_view->SetPicks(std::move(found->picks));
}

void CRecordPage::Follow() {
  if (!m_lines.IsOpen()) return;
  // Refresh() is true only when the row count changed; an error it records still reaches the
  // banner below.
  const bool grew = m_lines.Refresh();
  if (grew) {
    m_view->SetSnapshots(FindViewerSnapshots(m_path.toStdString()));
    m_view->LinesChanged();
    FillHeader();
  }
  ShowProblem();
}

void CRecordPage::ShowProblem() {
  QStringList lines;
  // The reader's own error takes precedence over a tile error, and only one of the two is shown.
  if (!m_lines.IsOpen())
    lines << tr("このファイルは表示できません: %1").arg(QString::fromStdString(m_lines.ErrorText()));
  else if (!m_lines.ErrorText().empty() || !m_view->TileError().empty())
    lines << tr("読めない部分があります: %1")
                 .arg(QString::fromStdString(!m_lines.ErrorText().empty() ? m_lines.ErrorText() : m_view->TileError()));
  if (m_lines.IsOpen()) {
    if (m_lines.TrailingBytes() > 0)
      lines << tr("最後のレコードが途中で切れています (%1 バイト)。").arg(m_lines.TrailingBytes());
    if (m_lines.Rows() == 0) lines << tr("1 mm に満たないラインしかありません。");
  }
  m_problem->setText(lines.join(QLatin1Char('\n')));
  m_problem->setVisible(!lines.isEmpty());
}

void CRecordPage::FillHeader() {
  while (m_header->rowCount() > 0) m_header->removeRow(0);
  // The form is emptied first, so rows from an earlier fill never remain.
  const QFileInfo info(m_path);
  m_header->addRow(tr("ファイル"), new QLabel(info.fileName()));
  // An unopened file shows only its name.
  if (!m_lines.IsOpen()) return;
  const CVorlHeader& h = m_lines.Header();
  const CVorlFile& f = m_lines.File();
  auto add = [this](const QString& name, const QString& value) {
    auto* label = new QLabel(value);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_header->addRow(name, label);
  };
  add(tr("作業名"), QString::fromStdString(h.m_jobName.Utf8()));
  add(tr("孔番号"), QString::fromStdString(h.m_holeNumber.Utf8()));
  add(tr("作業者"), QString::fromStdString(h.m_operatorName.Utf8()));
  add(tr("日時"), QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", h.m_year, h.m_month, h.m_day, h.m_hour,
                                    h.m_minute, h.m_second));
  add(tr("方向"), h.m_direction == 'U' ? tr("上昇 (U)") : tr("下降 (D)"));
  add(tr("開始深度"), Metres(f.StartUm() / 1e6));
  add(tr("終了深度"), Metres(f.EndUm() / 1e6));
  add(tr("孔径"), QStringLiteral("%1 mm").arg(h.m_holeDiameterMm, 0, 'f', 2));
  add(tr("ライン間隔"), QStringLiteral("%1 mm").arg(f.StepUm() / 1000.0, 0, 'f', 2));
  add(tr("1ラインの画素数"), QString::number(f.PixelsPerLine()));
  add(tr("フォーマット版"), QString::number(h.m_formatVersion));
  add(tr("ライン数"), QString::number(f.StoredRecords()));
  // LostLines() reads the last record, so each rebuild touches the file; -1 is shown as unknown.
  const int lost = m_lines.LostLines();
  add(tr("欠落ライン"), lost >= 0 ? QString::number(lost) : tr("不明"));
  add(tr("補完ライン"), m_filledLines >= 0 ? QString::number(m_filledLines) : tr("記録なし"));
  add(tr("モード / 基準角"), QStringLiteral("%1 / %2°").arg(QChar::fromLatin1(h.m_modeLetter ? h.m_modeLetter : '?'))
                                 .arg(h.m_referenceAngle, 0, 'f', 1));
}

QString CRecordPage::HeaderText() const {
  QStringList lines;
  // Reads the labels back out of the form, so the text always matches what FillHeader() last
  // built.
  for (int i = 0; i < m_header->rowCount(); ++i) {
    auto* name = qobject_cast<QLabel*>(m_header->itemAt(i, QFormLayout::LabelRole) ?
                                       m_header->itemAt(i, QFormLayout::LabelRole)->widget() : nullptr);
    auto* value = qobject_cast<QLabel*>(m_header->itemAt(i, QFormLayout::FieldRole) ?
                                        m_header->itemAt(i, QFormLayout::FieldRole)->widget() : nullptr);
    lines << (name ? name->text() : QString()) + QStringLiteral(": ") + (value ? value->text() : QString());
  }
  return lines.join(QLatin1Char('\n'));
}

void CRecordPage::ShowSnapshot(const QString& path) {
  // Not modal: the image and the snapshot can be looked at side by side.
  auto* dialog = new QDialog(this);
  // WA_DeleteOnClose frees the dialog when it is closed; because it is parented to the page, it
  // also goes when the page goes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("snapshot"));
  dialog->setWindowTitle(QFileInfo(path).fileName());
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(dialog);
  QImageReader reader(path);
  const QImage image = reader.read();
  // A failed read shows the reader's own error text in place of the image.
  if (image.isNull())
    label->setText(tr("スナップショットを読めません: %1").arg(reader.errorString()));
  else
    label->setPixmap(QPixmap::fromImage(image));
  layout->addWidget(label);
  dialog->show();
}
