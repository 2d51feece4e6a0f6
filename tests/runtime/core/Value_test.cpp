/*
 * Pins down how the runtime's dynamic values convert, compare and share data. The number tests
 * come first, since turning numbers into text, text into numbers and reals into 32-bit integers
 * underlies the Value conversions checked after them. The later tests cover arrays with holes and
 * named keys, objects that keep their order, and containers that several values refer to at once.
 */
#include "runtime/core/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/NumberText.h"

namespace rt {
namespace {

TEST(NumberText, ShortestFormsReadBackTheSame) {
  struct Case {
    double in;
    const char* text;
  };
  // The switch to exponents lies between 1e20 and 1e21 at the top and between 1e-6 and 1e-7 at the
  // bottom. 0.1 + 0.2 needs all 17 digits, because a shorter text would read back as a different
  // double. Negative zero loses its sign.
  const Case cases[] = {
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1e-7, "1e-7"},
      {1e-6, "0.000001"},
      {-0.0, "0"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {42, "42"},
      {-1.5, "-1.5"},
      {123.456, "123.456"},
      {1.7e9, "1700000000"},
      {1.5e-10, "1.5e-10"},
      {2.5e25, "2.5e+25"},
      {0.5, "0.5"},
      {5e-324, "5e-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToText(c.in), c.text) << c.text;
}

TEST(NumberText, RealsIntoIntegersCutTowardZeroAndWrap) {
  struct Case {
    double in;
    std::int32_t out;
  };
  // The fraction goes first, then the rest is taken modulo 2^32 into the signed range:
  // 4294967297.9 becomes 4294967297 and then 1, and -2147483649 plus 2^32 gives 2147483647. NaN
  // and infinity have no such remainder and give 0.
  const Case cases[] = {
      {2147483648.0, -2147483648},  // 2^31
      {4294967296.0, 0},
      {4294967297.9, 1},
      {-1.9, -1},
      {1.9, 1},
      {-2147483649.0, 2147483647},
      {std::nan(""), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(toInt32(c.in), c.out) << c.in;
  EXPECT_EQ(Value(2147483648.0).toInt(), -2147483648);
}

TEST(NumberText, TextToNumberTable) {
  struct Case {
    const char* in;
    double out;  // NaN compared as NaN
  };
  // The whole text has to be a number: blanks around it are allowed, but trailing letters as in
  // "12px" give NaN. Empty text counts as 0, and a value too large for a double becomes infinity.
  const Case cases[] = {
      {"", 0},      {"  12 ", 12},    {"1e3", 1000}, {"-0.5", -0.5}, {"0x1F", 31},
      {".5", 0.5},  {"5.", 5},        {"abc", NAN},  {"1,2", NAN},   {"12px", NAN},
      {"Infinity", INFINITY}, {"1e400", INFINITY}, {"+7", 7},
  };
  for (const auto& c : cases) {
    const double got = textToNumber(c.in);
    // NaN is unequal to itself, so EXPECT_EQ could not match it.
    if (std::isnan(c.out)) EXPECT_TRUE(std::isnan(got)) << c.in;
    else EXPECT_EQ(got, c.out) << c.in;
  }
}

TEST(Value, ConversionsFollowTheRuntimeRules) {
  EXPECT_EQ(Value().toText(), "undefined");
  EXPECT_EQ(Value(nullptr).toText(), "null");
  EXPECT_EQ(Value(true).toText(), "true");
  EXPECT_EQ(Value(3).toText(), "3");
  EXPECT_EQ(Value(3.0).toText(), "3");
  EXPECT_EQ(Value("7").toInt(), 7);
  EXPECT_EQ(Value("7.9").toInt(), 7);
  EXPECT_EQ(Value("x").toInt(), 0);
  EXPECT_TRUE(std::isnan(Value().toNumber()));
  EXPECT_EQ(Value(nullptr).toNumber(), 0);
  EXPECT_FALSE(Value("").toBoolean());
  EXPECT_TRUE(Value("0").toBoolean());
  EXPECT_FALSE(Value(std::nan("")).toBoolean());
  // Undefined and null elements join as empty text, although each converts to a word when it
  // stands alone.
  EXPECT_EQ(Value(Array::make({1, Value(), "a", nullptr})).toText(), "1,,a,");
  EXPECT_EQ(Value(Object::make()).toText(), "[object Object]");
  // Whole numbers beyond 32 bits stay reals.
  EXPECT_TRUE(Value(std::int64_t{1} << 40).isNumber());
  EXPECT_TRUE(Value(7u).isInteger());
}

TEST(Value, ArraysAndObjectsAreSharedByReference) {
  auto clearData = Array::make();
  // Setting index 1 of an empty array leaves index 0 as a hole, which the checks below rely on.
  clearData->set(1, Array::ofLength(6));
  Value data = Object::make({{"clear_data", clearData}});

  // Copying the Value copies the reference, so world and clearData's element are the same array.
  Value world = data["clear_data"][1];
  world.set(3, 3);  // write through a copy of the value
  EXPECT_EQ(data["clear_data"][1][3].toInt(), 3);
  EXPECT_FALSE(clearData->has(0));  // a hole
  EXPECT_TRUE(data["clear_data"][0].isUndefined());
  EXPECT_FALSE(data["clear_data"][1].array()->has(2));
}

TEST(Value, ArraysKeepHolesAndNamedKeys) {
  Array a;
  a.set(3, "x");
  EXPECT_EQ(a.length(), 4u);
  EXPECT_FALSE(a.has(0));
  a.setKey("2", 5);  // an index-like key lands in the dense part
  EXPECT_TRUE(a.has(2));
  a.setKey("02", 6);  // not canonical: a named key
  a.setKey("name", "n");
  // Only "02" and "name" are counted, since "2" became an element.
  EXPECT_EQ(a.named().size(), 2u);
  EXPECT_EQ(a.getKey("length").toInt(), 4);
  // Removing an element leaves a hole and does not shorten the array, even at the last index.
  a.removeAt(3);
  EXPECT_FALSE(a.has(3));
  EXPECT_EQ(a.length(), 4u);
}

TEST(Value, ObjectsKeepInsertionOrderAcrossRemoval) {
  auto o = Object::make({{"b", 1}, {"a", 2}, {"c", 3}});
  o->remove("a");
  o->set("d", 4);
  // Setting an existing key keeps its place, so "b" still comes first while the new "d" goes last.
  o->set("b", 5);
  std::string keys;
  for (const auto& [k, v] : o->entries()) keys += k;
  EXPECT_EQ(keys, "bcd");
  EXPECT_EQ(o->get("b").toInt(), 5);
  EXPECT_EQ(o->get("c").toInt(), 3);
  EXPECT_TRUE(o->get("a").isUndefined());
}

TEST(Value, StrictAndDeepEquality) {
  EXPECT_TRUE(Value(1).strictEquals(Value(1.0)));
  EXPECT_FALSE(Value("1").strictEquals(Value(1)));
  auto a = Array::make({1, 2});
  auto b = Array::make({1, 2});
  EXPECT_FALSE(Value(a).strictEquals(Value(b)));
  EXPECT_TRUE(deepEquals(a, b));
  // With false as the third argument, an integer and a real of equal value count as different;
  // strictEquals above treats them as the same.
  EXPECT_FALSE(deepEquals(Value(1), Value(1.0), false));
  // This makes b four long, with a hole at index 2, so it no longer matches a.
  b->set(3, 1);
  EXPECT_FALSE(deepEquals(a, b));
}

}  // namespace
}  // namespace rt
