#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "widgets/shared_cache.h"

namespace {

TEST(SharedCache, OneObjectPerKeyWhileAUserLives) {
  CSharedCache<int, std::string> cache;
  int made = 0;
  auto make = [&] {
    ++made;
    return std::optional<std::string>("obj" + std::to_string(made));
  };
  EXPECT_EQ(cache.Get(1, make), nullptr);  // nobody keeps it alive: nothing cached
  EXPECT_EQ(made, 0);

  cache.Retain();
  cache.Retain();
  const std::string* one = cache.Get(1, make);
  ASSERT_NE(one, nullptr);
  // Many later entries never move the first one.
  for (int k = 2; k < 200; ++k) cache.Get(k, make);
  EXPECT_EQ(cache.Get(1, make), one);
  EXPECT_EQ(*one, "obj1");
  EXPECT_EQ(made, 199);
  EXPECT_EQ(cache.Count(), 199);

  cache.Drop();
  EXPECT_EQ(cache.Count(), 199);  // one user left
  cache.Drop();
  EXPECT_EQ(cache.Count(), 0);
  cache.Drop();  // an extra drop does not underflow into "alive"
  EXPECT_FALSE(cache.Alive());
}

TEST(SharedCache, AFailedMakeCachesNothing) {
  CSharedCache<int, int> cache;
  cache.Retain();
  EXPECT_EQ(cache.Get(7, [] { return std::optional<int>(); }), nullptr);
  EXPECT_EQ(cache.Count(), 0);
  const int* seven = cache.Get(7, [] { return std::optional<int>(49); });
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(*seven, 49);
  cache.Drop();
}

}  // namespace
