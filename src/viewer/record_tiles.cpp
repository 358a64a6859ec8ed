#include "viewer/record_tiles.h"

#include <algorithm>
#include <new>

#include "viewer/record_lines.h"

std::pair<int, int> CRecordTiles::Locate(int record, int every) {
  const int row = record / every;
  return {row / kTileRows, row % kTileRows};
}

void CRecordTiles::Clear() {
  m_tiles.clear();
  m_uses.clear();
  m_bytes = 0;
}

const SRecordTile* CRecordTiles::Tile(int every, int index) {
  if (every < 1 || index < 0) return nullptr;
  const std::int64_t first = std::int64_t{index} * kTileRows * every;
  const int records = m_lines.Rows();
  if (first >= records) return nullptr;
  const int rows = static_cast<int>(std::min<std::int64_t>(kTileRows, (records - first + every - 1) / every));
  const Key key{every, index};
  auto it = m_tiles.find(key);
  if (it != m_tiles.end()) {
    m_uses.splice(m_uses.begin(), m_uses, it->second.use);
    SRecordTile& tile = *it->second.tile;
    if (tile.rows == rows && tile.width == m_lines.Pixels()) return &tile;
    m_bytes -= tile.pixels.size() * sizeof(std::uint32_t);
    m_uses.erase(it->second.use);
    m_tiles.erase(it);
  }

  auto tile = std::make_unique<SRecordTile>();
  tile->every = every;
  tile->index = index;
  tile->rows = rows;
  tile->width = m_lines.Pixels();
  try {
    tile->pixels.resize(static_cast<std::size_t>(rows) * tile->width);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  tile->failed = !m_lines.ReadRecords(static_cast<int>(first), rows, every, tile->pixels.data(), tile->width);
  ++m_made;
  m_bytes += tile->pixels.size() * sizeof(std::uint32_t);
  m_uses.push_front(key);
  const SRecordTile* made = tile.get();
  m_tiles[key] = SEntry{std::move(tile), m_uses.begin()};
  Evict(key);
  return made;
}

void CRecordTiles::Evict(const Key& keep) {
  while (m_bytes > m_budget && m_uses.size() > 1) {
    const Key oldest = m_uses.back();
    if (oldest == keep) break;
    auto it = m_tiles.find(oldest);
    m_bytes -= it->second.tile->pixels.size() * sizeof(std::uint32_t);
    m_tiles.erase(it);
    m_uses.pop_back();
  }
}
