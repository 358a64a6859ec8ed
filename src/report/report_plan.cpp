/*
 * Works out which image lines each report column shows and where each column lands. Make rebuilds
 * the column list from the first line's depth, the line count and the line step, and Pages and
 * ColumnOf only read that list and the column length back. Make must have succeeded for them to
 * mean anything.
 */
#include "report/report_plan.h"

#include <algorithm>
#include <cmath>

namespace {
// C++ division truncates toward zero, so this subtracts one when there is a remainder and the
// signs differ: FloorDiv(-1, 1000) is 0 - 1 = -1 where -1 / 1000 gives 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// CeilDiv(1001, 1000) = -FloorDiv(-1001, 1000) = -(-2) = 2.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }
}  // namespace

bool CReportPlan::Make(std::int64_t upperUm, int lines, int stepUm, double metresPerPage) {
  m_columns.clear();
  // The negated range test also rejects a NaN page length.
  if (!(metresPerPage >= kMinMetresPerPage && metresPerPage <= kMaxMetresPerPage) || stepUm <= 0 || lines < 0)
    return false;
  m_upperUm = upperUm;
  m_stepUm = stepUm;
  // With 2 m per page and two columns per page this is 1,000,000 µm.
  m_columnUm = std::llround(metresPerPage * 1e6 / kColumnsPerPage);
  if (lines == 0) return true;

  const std::int64_t endUm = upperUm + std::int64_t{lines} * stepUm;  // just below the last line
  const std::int64_t first = FloorDiv(upperUm, m_columnUm);
  // Example: upper 1,200,000 µm, 1000 lines of 500 µm and 1,000,000 µm columns give end 1,700,000,
  // first 1 and last ceil(1.7) - 1 = 1, so there is one column.
  const std::int64_t last = CeilDiv(endUm, m_columnUm) - 1;
  if (last - first + 1 > kMaxColumns) return false;
  for (std::int64_t c = first; c <= last; ++c) {
    SReportColumn column;
    column.topUm = c * m_columnUm;
    column.bottomUm = column.topUm + m_columnUm;
    // Lines whose depth lies in [top, bottom). In that column from = max(0, ceil(-200,000 / 500))
    // = 0 and to = min(1000, 1600) = 1000.
    const std::int64_t from = std::max<std::int64_t>(0, CeilDiv(column.topUm - upperUm, stepUm));
    const std::int64_t to = std::min<std::int64_t>(lines, CeilDiv(column.bottomUm - upperUm, stepUm));
    column.firstLine = static_cast<int>(from);
    column.lines = static_cast<int>(std::max<std::int64_t>(0, to - from));
    const int index = static_cast<int>(m_columns.size());
    // Page 1 is the summary.
    column.page = 2 + index / kColumnsPerPage;
    column.slot = index % kColumnsPerPage;
    m_columns.push_back(column);
  }
  return true;
}

int CReportPlan::Pages() const {
  return 1 + static_cast<int>((m_columns.size() + kColumnsPerPage - 1) / kColumnsPerPage);
}

int CReportPlan::ColumnOf(std::int64_t depthUm) const {
  if (m_columns.empty()) return -1;
  const std::int64_t index = FloorDiv(depthUm - m_columns.front().topUm, m_columnUm);
  return static_cast<int>(std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(m_columns.size()) - 1));
}
