/*
 * Shows plane picks in a read-only table with single-row selection under a state line, keeping its
 * own copy of the picks so that a clicked row can be turned back into a depth. ShowPicking and
 * ShowFailure empty both the copy and the table. SetPicks replaces them and widens the widget to
 * fit its columns, up to kMaxWidth.
 */
#include "viewer/picks_table.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

CPicksTable::CPicksTable(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("picks"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_state = new QLabel(this);
  m_state->setObjectName(QStringLiteral("picksState"));
  m_state->setWordWrap(true);
  layout->addWidget(m_state);
  m_table = new QTableWidget(0, 6, this);
  m_table->setObjectName(QStringLiteral("picksTable"));
  m_table->setHorizontalHeaderLabels({tr("深度 (m)"), tr("傾斜 (°)"), tr("傾斜方向 (°)"), tr("高さ (mm)"),
                                      tr("信頼度"), tr("種類")});
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->verticalHeader()->setVisible(false);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(m_table, 1);
  connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
    // Rows map one-to-one onto m_picks, and the depth in micrometres is rounded to the nearest
    // whole value; for example, 1234567.6 emits 1234568.
    if (row >= 0 && row < static_cast<int>(m_picks.size()))
      emit DepthChosen(static_cast<std::int64_t>(std::llround(m_picks[static_cast<std::size_t>(row)].depthUm)));
  });
}

void CPicksTable::ShowPicking() {
  m_state->setText(tr("面構造を検出しています…"));
  m_picks.clear();
  m_table->setRowCount(0);
}

void CPicksTable::ShowFailure(const QString& reason) {
  m_state->setText(tr("面構造を検出できません: %1").arg(reason));
  m_picks.clear();
  m_table->setRowCount(0);
}

void CPicksTable::SetPicks(const std::vector<SPlanePick>& picks, bool fromDepthFile) {
  m_picks = picks;
  m_state->setText((fromDepthFile ? tr("面構造 %1 件 (深度ファイル)") : tr("面構造 %1 件 (検出)")).arg(picks.size()));
  m_table->setRowCount(static_cast<int>(picks.size()));
  for (int row = 0; row < static_cast<int>(picks.size()); ++row) {
    const SPlanePick& p = picks[static_cast<std::size_t>(row)];
    // Depth in metres to three places (1234567.6 µm shows 1.235), angles and height to one place,
    // confidence to two.
    const QString cells[] = {QString::number(p.depthUm / 1e6, 'f', 3),
                             QString::number(p.dipDeg, 'f', 1),
                             QString::number(p.dipDirectionDeg, 'f', 1),
                             QString::number(p.heightMm, 'f', 1),
                             QString::number(p.confidence, 'f', 2),
                             p.kind == EPlaneKind::Fracture ? tr("割れ目") : tr("層境界")};
    for (int column = 0; column < 6; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      // All but the kind column are numbers, right-aligned.
      if (column < 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      m_table->setItem(row, column, item);
    }
  }
  // Every column in view when the screen allows: the table takes the room it needs from the image.
  m_table->resizeColumnsToContents();
  // Frame on both sides plus room for a vertical scroll bar, then each column's width; the sum is
  // capped at kMaxWidth, so wider tables scroll.
  int width = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < m_table->columnCount(); ++column) width += m_table->columnWidth(column);
  setMinimumWidth(std::min(width, kMaxWidth));
}

QString CPicksTable::StateText() const { return m_state->text(); }
