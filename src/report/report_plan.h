#pragma once
// Which depths each page of a hole report shows. The image is cut into columns of equal depth
// length (half a page's metres), aligned on whole multiples of that length from depth 0, so a
// 1 m column always runs from a whole metre to the next; two columns make a page. Page 1 is the
// summary; image pages follow.
#include <cstdint>
#include <vector>

struct SReportColumn {
  std::int64_t topUm = 0;     // depth at the column's top edge
  std::int64_t bottomUm = 0;  // depth at its bottom edge (top + column length)
  int firstLine = 0;          // first image line it shows, counted from the shallowest (0)
  int lines = 0;              // image lines it shows (0 for a column with no lines)
  int page = 0;               // page number, 1-based (image pages start at 2)
  int slot = 0;               // 0 left, 1 right
};

class CReportPlan {
 public:
  static constexpr int kColumnsPerPage = 2;
  static constexpr double kMinMetresPerPage = 0.1;
  static constexpr double kMaxMetresPerPage = 100.0;
  static constexpr int kMaxColumns = 20000;  // 10,000 image pages

  // `upperUm`: depth of the shallowest image line; `lines` image lines `stepUm` apart.
  // False when the page length is outside kMin..kMaxMetresPerPage, the step is not positive, or
  // the run would need more than kMaxColumns columns (a header with an absurd line step).
  [[nodiscard]] bool Make(std::int64_t upperUm, int lines, int stepUm, double metresPerPage);

  std::int64_t ColumnUm() const { return m_columnUm; }
  const std::vector<SReportColumn>& Columns() const { return m_columns; }
  int Pages() const;  // summary page and image pages
  // The line's depth (line counted from the shallowest).
  std::int64_t LineUm(int line) const { return m_upperUm + std::int64_t{line} * m_stepUm; }
  // Index of the column that holds `depthUm`, clamped to the first and the last; -1 without columns.
  int ColumnOf(std::int64_t depthUm) const;

 private:
  std::int64_t m_upperUm = 0;
  int m_stepUm = 0;
  std::int64_t m_columnUm = 0;
  std::vector<SReportColumn> m_columns;
};
