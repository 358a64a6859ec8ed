#pragma once
// Tiles of the developed image, made from the record file when first drawn and kept in a cache
// of bounded size (least recently used go first), so memory stays the same however long the run.
// A tile holds kTileRows lines of one decimation (every `every`-th record), in record order, as
// 0xffRRGGBB pixels; the screen flips them for a shallower run.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CRecordLines;

struct SRecordTile {
  int every = 1;      // records per tile row
  int index = 0;      // tile number: records index * kTileRows * every ...
  int rows = 0;       // rows filled (the last tile of a growing file has fewer)
  int width = 0;
  bool failed = false;  // the records could not be read; pixels are not valid
  std::string error;    // why, when failed
  std::vector<std::uint32_t> pixels;  // rows x width
};

// Makes tile `index` at decimation `every` with `rows` rows from the file (a file that has grown
// since `lines` last looked is looked at again); failed when the records cannot be read.
std::unique_ptr<SRecordTile> MakeRecordTile(CRecordLines& lines, int every, int index, int rows);

class CRecordTiles {
 public:
  static constexpr int kTileRows = 256;

  CRecordTiles(CRecordLines& lines, std::size_t budgetBytes) : m_lines(lines), m_budget(budgetBytes) {}

  // The tile, made now when missing or when the file has grown into it; nullptr past the end.
  const SRecordTile* Tile(int every, int index);
  // The cached tile when it has `rows` rows (made for the file as it is now), else nullptr.
  const SRecordTile* Find(int every, int index, int rows);
  // Takes a tile made elsewhere (by the tile maker's thread), replacing one of the same key.
  void Insert(std::unique_ptr<SRecordTile> tile);
  // Rows of tile `index` at decimation `every` for a file of `records` rows; 0 past the end.
  static int RowsOf(int every, int index, int records);
  // Tile number and row inside it of record `record` at decimation `every`.
  static std::pair<int, int> Locate(int record, int every);

  void Clear();
  std::size_t Bytes() const { return m_bytes; }
  std::size_t Budget() const { return m_budget; }
  int Count() const { return static_cast<int>(m_tiles.size()); }
  int Made() const { return m_made; }  // tiles made since construction

 private:
  using Key = std::pair<int, int>;
  struct SEntry {
    std::unique_ptr<SRecordTile> tile;
    std::list<Key>::iterator use;
  };
  void Evict(const Key& keep);

  CRecordLines& m_lines;
  std::size_t m_budget;
  std::size_t m_bytes = 0;
  int m_made = 0;
  std::map<Key, SEntry> m_tiles;
  std::list<Key> m_uses;  // most recent first
};
