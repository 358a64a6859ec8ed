#pragma once
// The run's picks as a table beside the developed image: depth, dip, dip direction, height,
// confidence and kind, one row a pick by depth. A click on a row asks for that depth.
#include <QWidget>
#include <cstdint>
#include <vector>

#include "picking/plane_pick.h"

class QLabel;
class QTableWidget;

class CPicksTable : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 480;

  explicit CPicksTable(QWidget* parent = nullptr);

  // While the record file is being picked.
  void ShowPicking();
  // The picks and where they come from (fromDepthFile: the run's depth file, else picked now).
  void SetPicks(const std::vector<SPlanePick>& picks, bool fromDepthFile);
  // No picks can be had: why.
  void ShowFailure(const QString& reason);

  QTableWidget* Table() const { return m_table; }
  QString StateText() const;

 signals:
  void DepthChosen(std::int64_t depthUm);

 private:
  QLabel* m_state = nullptr;
  QTableWidget* m_table = nullptr;
  std::vector<SPlanePick> m_picks;
};
