// Names held once each: equal texts compare by address, every copy counts, and the last
// holder anywhere lets the text go, also when threads share names.
#include "core/name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace nastro {
namespace {

TEST(Name, BehavesAsItsTextAndIsHeldOnce) {
  const size_t before = TName::Held();
  {
    TName a = "q0";
    const TName b = std::string("q0"), c = std::string_view("q1"), empty;
    EXPECT_EQ(TName::Held(), before + 2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a, "q0");
    EXPECT_EQ(std::string("q0"), a);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, TName(""));
    EXPECT_EQ(empty, "");
    EXPECT_LT(a, c);
    EXPECT_EQ("<" + a + ">", "<q0>");
    const std::unordered_set<TName> set{a, b, c, empty};
    EXPECT_EQ(set.size(), 3u);
    TName moved = std::move(a);
    EXPECT_EQ(moved.str(), "q0");
    EXPECT_EQ(TName::Held(), before + 2);
  }
  EXPECT_EQ(TName::Held(), before);
}

// Threads copy, drop and make the same few names at random; every name keeps its text, and
// once all are gone nothing is held.
TEST(Name, SharedAcrossThreads) {
  const size_t before = TName::Held();
  const std::vector<std::string> texts = {"a", "b", "stato", "q12", "x", "_"};
  std::vector<TName> shared(texts.begin(), texts.end());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      std::vector<TName> mine(16);
      for (int i = 0; i < 20000; ++i) {
        const size_t k = random() % texts.size();
        TName& slot = mine[random() % mine.size()];
        if (random() % 2)
          slot = shared[k];
        else
          slot = TName(texts[k]);
        if (slot.str() != texts[k]) ADD_FAILURE() << slot.str() << " != " << texts[k];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(TName::Held(), before + texts.size());
  shared.clear();
  EXPECT_EQ(TName::Held(), before);
}

}  // namespace
}  // namespace nastro
