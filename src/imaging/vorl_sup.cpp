/*
 * Holds the ring column table and counts the live CVorlSUP objects.
 */
#include "imaging/vorl_sup.h"

#include <atomic>

#include "imaging/frame_to_ring_bitmap.h"

namespace {

constexpr CVorlSUP::Table BuildColumnTable() {
  CVorlSUP::Table table{};
  // Column 8 takes frame pixel 8 * 720 / 640 = 9, and column 639 takes pixel 718, as the asserts
  // below check at 4 bytes per pixel.
  for (int i = 0; i < kRingColumns; ++i) table[i] = (i * kFrameWidth / kRingColumns) * kFrameBytesPerPixel;
  return table;
}

constexpr CVorlSUP::Table kColumnTable = BuildColumnTable();
static_assert(kColumnTable[8] == 9 * 4);
static_assert(kColumnTable[639] == 718 * 4);

// Atomic, so objects can be made and destroyed on any thread.
std::atomic<int> g_instances{0};

}  // namespace

CVorlSUP::CVorlSUP() { g_instances.fetch_add(1); }
CVorlSUP::~CVorlSUP() { g_instances.fetch_sub(1); }

const CVorlSUP::Table& CVorlSUP::ColumnTable() { return kColumnTable; }
int CVorlSUP::Instances() { return g_instances.load(); }
