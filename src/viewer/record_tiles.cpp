/*
 * Builds tiles of decoded record pixels and keeps them in a byte-bounded cache keyed by decimation
 * and tile number. MakeRecordTile() reads one tile's records through CRecordLines. Tile() makes
 * missing tiles on the spot, while Insert() takes tiles made on another thread. Both count pixel
 * bytes in m_bytes, and Evict() then drops the least recently used entries at the back of m_uses.
 */
#include "viewer/record_tiles.h"

#include <algorithm>
#include <new>

#include "viewer/record_lines.h"

std::unique_ptr<SRecordTile> MakeRecordTile(CRecordLines& lines, int every, int index, int rows) {
  if (every < 1 || index < 0 || rows <= 0) return nullptr;
  const std::int64_t first = std::int64_t{index} * CRecordTiles::kTileRows * every;
  // When the tile's last record lies beyond the rows known so far, the file is refreshed first so
  // a growing run can fill the tile; e.g. index 2 at every 4 starts at record 2048.
  if (first + std::int64_t{rows - 1} * every >= lines.Rows()) (void)lines.Refresh();
  auto tile = std::make_unique<SRecordTile>();
  tile->every = every;
  tile->index = index;
  tile->rows = rows;
  tile->width = lines.Pixels();
  try {
    tile->pixels.resize(static_cast<std::size_t>(rows) * tile->width);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  tile->failed = !lines.ReadRecords(static_cast<int>(first), rows, every, tile->pixels.data(), tile->width);
  if (tile->failed) {
    tile->error = lines.ErrorText().empty() ? "records past the end of the file" : lines.ErrorText();
    // A failed tile keeps no pixel memory but is still cached, so the records are not read again.
    tile->pixels.clear();
    tile->pixels.shrink_to_fit();
  }
  return tile;
}

std::pair<int, int> CRecordTiles::Locate(int record, int every) {
  const int row = record / every;
  return {row / kTileRows, row % kTileRows};
}

int CRecordTiles::RowsOf(int every, int index, int records) {
  if (every < 1 || index < 0) return 0;
  const std::int64_t first = std::int64_t{index} * kTileRows * every;
  if (first >= records) return 0;
  // Rounds up so that a partial group still fills a row: with every 4 and 1000 records, tile 0 has
  // 250 rows, and tile 1, starting at 1024, has none.
  return static_cast<int>(std::min<std::int64_t>(kTileRows, (records - first + every - 1) / every));
}

void CRecordTiles::Clear() {
  m_tiles.clear();
  m_uses.clear();
  m_bytes = 0;
}

const SRecordTile* CRecordTiles::Find(int every, int index, int rows) {
  const auto it = m_tiles.find(Key{every, index});
  if (it == m_tiles.end()) return nullptr;
  // The entry moves to the front of the use list even when it is rejected below as stale.
  m_uses.splice(m_uses.begin(), m_uses, it->second.use);
  const SRecordTile& tile = *it->second.tile;
  return tile.rows == rows && (tile.failed || tile.width == m_lines.Pixels()) ? &tile : nullptr;
}

void CRecordTiles::Insert(std::unique_ptr<SRecordTile> tile) {
  if (!tile) return;
  const Key key{tile->every, tile->index};
  auto it = m_tiles.find(key);
  if (it != m_tiles.end()) {
    m_bytes -= it->second.tile->pixels.size() * sizeof(std::uint32_t);
    m_uses.erase(it->second.use);
    m_tiles.erase(it);
  }
  m_bytes += tile->pixels.size() * sizeof(std::uint32_t);
  m_uses.push_front(key);
  m_tiles[key] = SEntry{std::move(tile), m_uses.begin()};
  Evict(key);
}

const SRecordTile* CRecordTiles::Tile(int every, int index) {
  const int rows = RowsOf(every, index, m_lines.Rows());
  if (rows == 0) return nullptr;
  if (const SRecordTile* cached = Find(every, index, rows)) return cached;
  std::unique_ptr<SRecordTile> tile = MakeRecordTile(m_lines, every, index, rows);
  if (!tile) return nullptr;
  ++m_made;
  const SRecordTile* made = tile.get();
  Insert(std::move(tile));
  return made;
}

void CRecordTiles::Evict(const Key& keep) {
  // The newest entry always survives, so a single tile larger than the budget is still kept.
  while (m_bytes > m_budget && m_uses.size() > 1) {
    const Key oldest = m_uses.back();
    if (oldest == keep) break;
    auto it = m_tiles.find(oldest);
    m_bytes -= it->second.tile->pixels.size() * sizeof(std::uint32_t);
    m_tiles.erase(it);
    m_uses.pop_back();
  }
}
