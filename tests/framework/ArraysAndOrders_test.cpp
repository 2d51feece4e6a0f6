// Random integers and orders, duplicates, sort comparisons, table turns, copies and the counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "framework/MyUtil.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/Utility.h"
#include "runtime/core/Random.h"

namespace {

// The text drops the types, so 1 and "1" look alike; a test that cares about the type asks the
// entry itself.
std::string joined(const rt::ArrayPtr& a) { return rt::Value(a).toText(); }

rt::ArrayPtr numbers(int n) {
  auto a = rt::Array::make();
  for (int i = 0; i < n; ++i) a->push(i);
  return a;
}

TEST(RandomIntegers, CoverTheirRangeAndNothingElse) {
  rt::seedRandom(7);
  std::set<int> seen;
  for (int i = 0; i < 20000; ++i) {
    const int v = MyUtil::xGetRandom(1, 1000);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 1000);
    seen.insert(v);
  }
  // Each value is expected about 20 times in 20000 draws, so one that never shows points to a
  // range that is cut short or has a gap.
  EXPECT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(MyUtil::xGetRandom(1, 1), 1);
  for (int i = 0; i < 100; ++i) {
    const int v = Tutility::getRandom(-3, 3);
    EXPECT_GE(v, -3);
    EXPECT_LE(v, 3);
  }
}

TEST(RandomOrders, KeepEntriesAndLeaveTheInputAlone) {
  rt::seedRandom(11);
  const rt::ArrayPtr input = numbers(10);
  for (auto shuffle : {&Utility::shuffle, &Sutility::shuffle_return_array}) {
    const rt::ArrayPtr out = shuffle(input);
    EXPECT_NE(out, input);
    EXPECT_EQ(joined(input), "0,1,2,3,4,5,6,7,8,9");
    // Sorting the result shows that no entry was lost or doubled, whatever order came out.
    std::vector<int> sorted;
    for (std::size_t i = 0; i < out->length(); ++i) sorted.push_back(out->get(i).toInt());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    EXPECT_EQ(joined(shuffle(rt::Array::make({"x"}))), "x");
    EXPECT_EQ(shuffle(rt::Array::make())->length(), 0u);
  }
}

TEST(RandomOrders, EveryEntryComesBackAboutEquallyOften) {
  rt::seedRandom(5);
  const rt::ArrayPtr input = rt::Array::make({10, 20, 30, 40});
  std::map<int, int> counts;
  for (int i = 0; i < 8000; ++i) ++counts[Sutility::shuffle_return_int(input)];
  ASSERT_EQ(counts.size(), 4u);  // index 0's entry included
  // 8000 draws over 4 entries give 2000 each with a standard deviation of about 39, so 200 leaves
  // ample room for chance.
  for (const auto& [value, n] : counts) EXPECT_NEAR(n, 2000, 200) << value;

  // Both orders are uniform over the permutations of three.
  for (auto shuffle : {&Utility::shuffle, &Sutility::shuffle_return_array}) {
    std::map<std::string, int> orders;
    for (int i = 0; i < 6000; ++i) ++orders[joined(shuffle(numbers(3)))];
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, n] : orders) EXPECT_NEAR(n, 1000, 150) << order;
  }

  // A list holding only 7 answers 0, not 7, the same as an empty list.
  EXPECT_EQ(Sutility::shuffle_return_int(rt::Array::make({7})), 0);
  EXPECT_EQ(Sutility::shuffle_return_int(rt::Array::make()), 0);
}

TEST(Duplicates, FirstAppearanceAsText) {
  EXPECT_EQ(joined(Sutility::getUniqueArray(rt::Array::make({1, "1", 2}))), "1,2");
  const rt::ArrayPtr u = Sutility::getUniqueArray(rt::Array::make({"b", "a", "b", true, "true"}));
  EXPECT_EQ(joined(u), "b,a,true");
  // The entry met first was the boolean true, so finding text here shows that entries are kept as
  // their text.
  EXPECT_TRUE(u->get(2).isText());
}

TEST(SortComparisons, ByNumberByUnitAndBySerialNumber) {
  EXPECT_EQ(Sutility::VectorSortNumber(2, 10), -8);

  struct Case {
    const char *a, *b;
    double expected;
  };
  // The first unit that differs decides, and the end of a text counts as 0: "ab" against "abc"
  // gives 0 - 99.
  const Case units[] = {
      {"ab", "abc", -'c'}, {"b", "a", 1}, {"same", "same", 0}, {"", "", 0},
      {"A", "a", 'A' - 'a'},
      {"😀", "\uFFFF", 0xD83D - 0xFFFF},  // UTF-16 units: a surrogate sorts below U+FFFF
  };
  for (const auto& c : units) EXPECT_EQ(Sutility::VectorSortString(c.a, c.b), c.expected) << c.a << "|" << c.b;

  // With the same text around it, the number decides: 2 - 10 = -8, where plain text order would
  // put "stage10" first. Leading zeros make no difference.
  const Case serial[] = {
      {"stage2", "stage10", -8}, {"img_10", "img_2", 8}, {"a1", "a1", 0}, {"x007", "x7", 0},
  };
  for (const auto& c : serial) EXPECT_EQ(Sutility::VectorSortSerialNumberString(c.a, c.b), c.expected) << c.a;
  // Otherwise the Japanese collation of the whole texts.
  EXPECT_EQ(Sutility::VectorSortSerialNumberString("a1", "b2"), -1);
  EXPECT_EQ(Sutility::VectorSortSerialNumberString("b", "a"), 1);
  EXPECT_EQ(Sutility::VectorSortSerialNumberString("a", "B"), -1) << "collation, not code units";
  EXPECT_EQ(Sutility::VectorSortSerialNumberString("あ", "イ"), -1);
  EXPECT_EQ(Sutility::VectorSortSerialNumberString("イ", "あ"), 1);
}

TEST(Tables, QuarterTurns) {
  const rt::ArrayPtr table = rt::Array::make({rt::Array::make({1, 2, 3}), rt::Array::make({4, 5, 6})});
  // A turn makes 2 rows of 3 into 3 rows of 2. Clockwise, each new row is a column read from the
  // bottom up, so the column 1, 4 comes out as 4,1.
  const rt::ArrayPtr cw = Utility::around2dArray(table);
  EXPECT_EQ(joined(cw->get(0).array()), "4,1");
  EXPECT_EQ(joined(cw->get(1).array()), "5,2");
  EXPECT_EQ(joined(cw->get(2).array()), "6,3");
  // The other way, the last column comes first and is read from the top down.
  const rt::ArrayPtr ccw = Utility::around2dArrayReverse(table);
  EXPECT_EQ(joined(ccw->get(0).array()), "3,6");
  EXPECT_EQ(joined(ccw->get(1).array()), "2,5");
  EXPECT_EQ(joined(ccw->get(2).array()), "1,4");
  EXPECT_EQ(joined(table->get(0).array()), "1,2,3") << "the input stays";

  // Entries become integers; a short row reads as 0 rather than past its end.
  const rt::ArrayPtr odd = rt::Array::make({rt::Array::make({1.7, "2"}), rt::Array::make({3})});
  const rt::ArrayPtr turned = Utility::around2dArray(odd);
  EXPECT_EQ(joined(turned->get(0).array()), "3,1");
  EXPECT_EQ(joined(turned->get(1).array()), "0,2");
  // The joined text would read the same for the text "2", so the type is checked as well.
  EXPECT_TRUE(turned->get(1).array()->get(1).isInteger());
  EXPECT_EQ(Utility::around2dArray(rt::Array::make())->length(), 0u);
}

TEST(Copies, ToArrayAndClone) {
  const rt::ArrayPtr source = rt::Array::make({1, "two"});
  const rt::ArrayPtr copy = Utility::toArray(source);
  EXPECT_NE(copy, source);
  EXPECT_EQ(joined(copy), "1,two");
  // An object with a length and numbered keys is read as a list, while a plain number gives an
  // empty one.
  const rt::ObjectPtr listLike = rt::Object::make({{"length", 2}, {"0", "a"}, {"1", "b"}});
  EXPECT_EQ(joined(Utility::toArray(listLike)), "a,b");
  EXPECT_EQ(Utility::toArray(rt::Value(5))->length(), 0u);

  const rt::ArrayPtr inner = rt::Array::make({1, 2});
  const rt::Value original = rt::Object::make({{"clear_data", rt::Array::make({inner})}, {"ini", 1}});
  const rt::Value cloned = Utility::clone(original);
  EXPECT_TRUE(rt::deepEquals(cloned, original));
  // Changes the innermost array after the copy was made: a copy that shared it would read 99
  // below.
  inner->set(0, 99);
  EXPECT_EQ(cloned["clear_data"][0][0].toInt(), 1) << "a deep copy shares nothing";
}

TEST(Counter, RaisesOrSets) {
  // Each answer builds on the calls before it, and the first expects a counter that nothing in
  // this process has raised yet.
  EXPECT_EQ(Tutility::getEnumNext(), 1);
  EXPECT_EQ(Tutility::getEnumNext(), 2);
  // Here -1 counts on like a call without an argument, while 10 becomes the new value to count
  // from.
  EXPECT_EQ(Tutility::getEnumNext(-1), 3);
  EXPECT_EQ(Tutility::getEnumNext(10), 10);
  EXPECT_EQ(Tutility::getEnumNext(), 11);
  EXPECT_EQ(Tutility::getEnumNext(2147483647), 2147483647);
  EXPECT_EQ(Tutility::getEnumNext(), INT32_MIN);  // wraps
}

}  // namespace
