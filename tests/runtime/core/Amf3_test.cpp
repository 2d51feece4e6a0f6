/*
 * Checks an AMF3 codec from both sides: the exact bytes written for a value, and the value or
 * error text produced from given bytes. Inputs are spaced hex that hexBytes turns into bytes, and
 * hexOf turns output back into the same form so a mismatch is readable. Table-driven tests run
 * rows through amf3Encode or amf3Decode and print the row that failed. Larger tests build graphs
 * with shared parts and holes, then feed in input that must stop at a limit with Amf3Error. The
 * tests share no state, so their order is free.
 */
#include "runtime/core/Amf3.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "runtime/core/Trace.h"

namespace rt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "0A 0B 01 01" -> bytes.
Bytes hexBytes(std::string_view hex) {
  Bytes out;
  // Holds the high half of a byte until its partner arrives; -1 means none is pending. Separators
  // are skipped, and an unpaired last digit is dropped.
  int digit = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    if (digit < 0) {
      digit = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(digit << 4 | v));
      digit = -1;
    }
  }
  return out;
}

// Writes upper-case pairs with single spaces between them. The expected strings in the tables are
// compared as text, so they must use exactly this form.
std::string hexOf(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t x : b) {
    if (!out.empty()) out += ' ';
    out += digits[x >> 4];
    out += digits[x & 15];
  }
  return out;
}

// Indexes that are not listed stay unset: {{1, 5}} gives an array of length 2 with a hole at 0.
Value arrayWithHoles(std::initializer_list<std::pair<std::size_t, Value>> items) {
  auto a = Array::make();
  for (const auto& [i, v] : items) a->set(i, v);
  return a;
}

// Catches Amf3Error alone, so another exception type escapes and fails the test. The fallback text
// contains none of the fragments the tests search for.
std::string errorOf(const Bytes& b) {
  try {
    amf3Decode(b);
  } catch (const Amf3Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Amf3, SmallValuesHaveTheirExactBytes) {
  // One array object used in several rows. Its identity, not its equal content, is what makes its
  // second appearance a reference.
  auto shared = Array::make({1});
  auto bytes = std::make_shared<ByteArray>();
  bytes->data = {1, 2, 3};
  auto named = Array::make();
  named->setKey("x", 1);
  struct Case {
    const char* what;
    Value v;
    const char* bytes;
  };
  // An integer carries seven bits per byte with the high bit meaning more follow, and a fourth
  // byte carries eight: 300 is 2 * 128 + 44, so 82 2C. Lengths and counts are doubled plus one, so
  // "hi" has length byte 05. References are the doubled index with a low bit of 0. In the last row
  // the outer array is object 0, the date 1 and shared 2, which gives 04.
  const Case cases[] = {
      {"undefined", Value(), "00"},
      {"null", nullptr, "01"},
      {"false", false, "02"},
      {"true", true, "03"},
      {"integer 0", 0, "04 00"},
      {"integer 1", 1, "04 01"},
      {"last one-byte U29", 127, "04 7F"},
      {"first two-byte U29", 128, "04 81 00"},
      {"integer 300", 300, "04 82 2C"},
      {"first three-byte U29", 16384, "04 81 80 00"},
      {"first four-byte U29", 2097152, "04 80 C0 80 00"},
      {"largest integer", 268435455, "04 BF FF FF FF"},
      {"-1", -1, "04 FF FF FF FF"},
      {"smallest integer", -268435456, "04 C0 80 80 00"},
      {"2^28 is a double", 268435456, "05 41 B0 00 00 00 00 00 00"},
      {"below -2^28 is a double", -268435457, "05 C1 B0 00 00 01 00 00 00"},
      {"lastAppData-like integer", 1700000000, "05 41 D9 54 FC 40 00 00 00"},
      {"int32 max", 2147483647, "05 41 DF FF FF FF C0 00 00"},
      {"whole real is an integer", 3.0, "04 03"},
      {"fraction", 1.5, "05 3F F8 00 00 00 00 00 00"},
      {"-0 stays a double", -0.0, "05 80 00 00 00 00 00 00 00"},
      {"text", "hi", "06 05 68 69"},
      {"empty text", "", "06 01"},
      {"UTF-8 text kept as bytes", "\xC3\xA9", "06 05 C3 A9"},
      {"empty anonymous object", Object::make(), "0A 0B 01 01"},
      {"object", Object::make({{"a", 1}}), "0A 0B 01 03 61 04 01 01"},
      {"key and value share the text", Object::make({{"hi", "hi"}}), "0A 0B 01 05 68 69 06 00 01"},
      {"repeated text is a reference", Array::make({"hi", "hi"}), "09 05 01 06 05 68 69 06 00"},
      {"empty texts are never referenced", Array::make({"", ""}), "09 05 01 06 01 06 01"},
      {"second object references the traits", Array::make({Object::make(), Object::make()}),
       "09 05 01 0A 0B 01 01 0A 01 01"},
      {"shared array is a reference", Array::make({shared, shared}), "09 05 01 09 03 01 04 01 09 02"},
      {"empty array", Array::make(), "09 01 01"},
      {"hole at 0: the rest by index key", arrayWithHoles({{1, 5}}), "09 01 03 31 04 05 01"},
      {"hole in the middle", arrayWithHoles({{0, 1}, {2, 3}}), "09 03 03 32 04 03 01 04 01"},
      {"named key of an array", named, "09 01 03 78 04 01 01"},
      {"undefined element is not a hole", Array::make({Value()}), "09 03 01 00"},
      {"date", Date{1000}, "08 01 40 8F 40 00 00 00 00 00"},
      {"byte array", bytes, "0C 07 01 02 03"},
      {"shared byte array", Array::make({bytes, bytes}), "09 05 01 0C 07 01 02 03 0C 02"},
      // Dates are written whole each time but still count in the object table.
      {"references count the dates before them", Array::make({Date{0}, shared, shared}),
       "09 07 01 08 01 00 00 00 00 00 00 00 00 09 03 01 04 01 09 04"},
  };
  for (const auto& c : cases) {
    const Bytes encoded = amf3Encode(c.v);
    EXPECT_EQ(hexOf(encoded), c.bytes) << c.what;
    std::size_t consumed = 0;
    const Value back = amf3Decode(encoded, &consumed);
    EXPECT_TRUE(deepEquals(back, c.v)) << c.what;
    // Equality alone would miss a reader that stops early or miscounts, and callers need the count
    // to find the next value.
    EXPECT_EQ(consumed, encoded.size()) << c.what;
  }
}

TEST(Amf3, NumbersReadBackWithTheirValueAndKind) {
  const Value big = amf3Decode(amf3Encode(Value(1.7e9 + 0.25)));
  ASSERT_TRUE(big.isNumber());
  EXPECT_EQ(big.toNumber(), 1.7e9 + 0.25);
  // Integers are 29-bit two's complement. FF FF FF FF holds 2^29 - 1, and subtracting 2^29 gives
  // -1; C0 80 80 00 holds 2^28, which becomes -2^28.
  EXPECT_TRUE(amf3Decode(hexBytes("04 FF FF FF FF")).isInteger());
  EXPECT_EQ(amf3Decode(hexBytes("04 FF FF FF FF")).toInt(), -1);
  EXPECT_EQ(amf3Decode(hexBytes("04 C0 80 80 00")).toInt(), -268435456);
  // -0.0 compares equal to 0.0, so the sign bit has to be tested itself. NaN likewise equals
  // nothing, not even itself.
  EXPECT_TRUE(std::signbit(amf3Decode(amf3Encode(Value(-0.0))).toNumber()));
  EXPECT_TRUE(std::isnan(amf3Decode(amf3Encode(Value(std::nan("")))).toNumber()));
}

TEST(Amf3, ReaderAcceptsWhatOtherWritersProduce) {
  struct Case {
    const char* what;
    const char* bytes;
    Value expected;
  };
  // The byte after 0A packs flags below the member count: 23 is binary 10 0011, so inline traits,
  // not dynamic, two sealed members. 1B has one sealed member and the dynamic bit set, so named
  // members follow until an empty key. Class names are read but do not show in the expected
  // objects. In arrays the named keys come before the dense elements, so "5" is read before
  // element 0.
  const Case cases[] = {
      {"typed object with sealed members", "0A 23 03 50 03 78 03 79 04 01 04 02",
       Object::make({{"x", 1}, {"y", 2}})},
      {"typed dynamic object", "0A 1B 03 51 03 61 04 01 03 62 04 02 01", Object::make({{"a", 1}, {"b", 2}})},
      {"traits reference to typed traits", "09 05 01 0A 23 03 50 03 78 03 79 04 01 04 02 0A 01 04 03 04 04",
       Array::make({Object::make({{"x", 1}, {"y", 2}}), Object::make({{"x", 3}, {"y", 4}})})},
      {"holes written as named keys, any order", "09 01 03 33 04 03 03 31 04 01 01", arrayWithHoles({{1, 1}, {3, 3}})},
      {"index key beyond the dense part", "09 03 03 35 04 05 01 04 00", arrayWithHoles({{0, 0}, {5, 5}})},
      {"non-canonical index key stays named", "09 01 05 30 31 04 01 01",
       [] {
         auto a = Array::make();
         a->setKey("01", 1);
         return Value(a);
       }()},
      {"date reference", "09 05 01 08 01 40 8F 40 00 00 00 00 00 08 02", Array::make({Date{1000}, Date{1000}})},
      {"U29 with a needless leading group", "04 80 01", 1},
      {"text reference from a key to a value", "0A 0B 01 03 6B 06 00 01", Object::make({{"k", "k"}})},
  };
  for (const auto& c : cases) {
    Value back;
    // The assignment sits inside the macro so that a throw is reported with its row; without a
    // value the comparison below would mean nothing.
    ASSERT_NO_THROW(back = amf3Decode(hexBytes(c.bytes))) << c.what;
    EXPECT_TRUE(deepEquals(back, c.expected)) << c.what << ": " << hexOf(amf3Encode(back));
  }
  // Sealed members keep their order.
  const Value typed = amf3Decode(hexBytes("0A 23 03 50 03 79 03 78 04 01 04 02"));
  // Asserted, not just expected, because the next line indexes the entries.
  ASSERT_EQ(typed.object()->size(), 2u);
  EXPECT_EQ(typed.object()->entries()[0].first, "y");
}

TEST(Amf3, SharedValuesReadBackShared) {
  auto stage = Array::make({0, 0, 0});
  auto settings = Object::make({{"bgmVol", 0.5}});
  auto png = std::make_shared<ByteArray>();
  png->data = {0x89, 'P', 'N', 'G'};
  Value map = Object::make(
      {{"a", stage}, {"b", Array::make({stage, settings})}, {"c", settings}, {"d", png}, {"e", png}});

  const Value back = amf3Decode(amf3Encode(map));
  // Compares the pointers. deepEquals would also accept two separate copies with the same content.
  EXPECT_EQ(back["a"].array(), back["b"][0].array());
  EXPECT_EQ(back["b"][1].object(), back["c"].object());
  EXPECT_EQ(back["d"].bytes(), back["e"].bytes());
  // A write through one path must show through the other, which is what sharing means to code that
  // edits the map in place.
  back["a"].set(1, 9);
  EXPECT_EQ(back["b"][0][1].toInt(), 9);
}

TEST(Amf3, ReferencesHoldAcrossLargeTables) {
  // Enough texts and shared arrays that the tables grow and references take two bytes.
  auto first = Array::make();
  // Repeats the contents of first: texts that are equal but newly built, and the very same array
  // objects. Texts must therefore be matched by content and arrays by identity.
  auto again = Array::make();
  for (int i = 0; i < 1000; ++i) {
    first->push("text " + std::to_string(i));
    auto shared = Array::make({i});
    first->push(shared);
    again->push("text " + std::to_string(i));
    again->push(shared);
  }
  const Value v = Array::make({first, again});
  const Bytes bytes = amf3Encode(v);
  const Value back = amf3Decode(bytes);
  ASSERT_TRUE(deepEquals(back, v));
  // Each pass pushed a text and then an array, so the arrays sit at the odd indexes.
  for (std::size_t i = 1; i < 2000; i += 2) ASSERT_EQ(back[0][i].array(), back[1][i].array()) << i;
  // The second half is references only: a marker and at most two bytes of index each.
  EXPECT_LT(bytes.size(), amf3Encode(Value(first)).size() + 2000 * 3 + 16);
}

TEST(Amf3, SaveMapArraysNestThreeDeepWithHoles) {
  // As the first run lays them out: worlds 1..7, stages 1..5 (index 0 unset), slots 0..50.
  auto clearData = Array::make();
  auto chudanData = Array::make();  // chudan: interrupted (the parts placed so far)
  for (int w = 1; w <= 7; ++w) {
    auto clearWorld = Array::make();
    auto chudanWorld = Array::make();
    for (int s = 1; s <= 5; ++s) {
      clearWorld->set(s, 100);
      // A fresh array for each stage. Reusing one would make all stages share their slots after
      // decoding.
      auto slots = Array::make();
      for (int p = 0; p <= 50; ++p) slots->push(0);
      chudanWorld->set(s, slots);
    }
    clearData->set(w, clearWorld);
    chudanData->set(w, chudanWorld);
  }
  Value map = Object::make({{"clear_data", clearData}, {"chudan_data", chudanData}, {"lastAppData", 1.7e9}});

  const Value back = amf3Decode(amf3Encode(map));
  ASSERT_TRUE(deepEquals(back, map));
  // Asks whether the index is set, because reading a hole and reading a stored undefined could
  // look alike.
  EXPECT_FALSE(back["clear_data"].array()->has(0));
  EXPECT_FALSE(back["clear_data"][3].array()->has(0));
  // Five stages at 1 to 5 plus the hole at 0 make a length of 6.
  EXPECT_EQ(back["clear_data"][7].array()->length(), 6u);
  EXPECT_EQ(back["chudan_data"][2][4].array()->length(), 51u);
  EXPECT_EQ(back["lastAppData"].toNumber(), 1.7e9);
  back["clear_data"][2].set(3, 3);  // written in place, as the game does
  EXPECT_EQ(back["clear_data"][2][3].toInt(), 3);
}

TEST(Amf3, TrailingHolesAreNotKept) {
  // Length 4 with just index 1 set. Index 0 is a hole, so the element is written under the key "1"
  // and nothing records the length; the reader ends at 1 + 1 = 2.
  auto a = Array::ofLength(4);
  a->set(1, 1);
  const Value back = amf3Decode(amf3Encode(Value(a)));
  EXPECT_EQ(back.array()->length(), 2u);
  EXPECT_FALSE(back.array()->has(0));
}

TEST(Amf3, RefusesTypesTheGameNeverStores) {
  struct Case {
    const char* bytes;
    const char* error;
  };
  // Apart from the unknown marker 12, the rows carry a body, so the error has to come from the
  // type and not from missing bytes. In 0A 07 the third bit marks an externalizable class. The
  // last row puts a dictionary inside an array, so the check must also apply to elements.
  const Case cases[] = {
      {"07 05 3C 61", "XML"},
      {"0B 05 3C 61", "XML"},
      {"0D 03 00 00 00 00 01", "vectors"},
      {"0E 03 00 00 00 00 01", "vectors"},
      {"0F 03 00 00 00 00 00 00 00 00 00", "vectors"},
      {"10 03 00 01 01", "vectors"},
      {"11 03 00 04 01 04 02", "dictionaries"},
      {"0A 07 03 50", "externalizable"},
      {"12", "unknown marker 0x12"},
      {"09 03 01 11 01", "dictionaries"},  // nested
  };
  for (const auto& c : cases) EXPECT_NE(errorOf(hexBytes(c.bytes)).find(c.error), std::string::npos) << c.bytes;
}

TEST(Amf3, HostileBytesGiveClearErrors) {
  struct Case {
    const char* what;
    const char* bytes;
    const char* error;
  };
  // Counts and lengths in the absurd rows are far larger than the input, so they must be checked
  // before memory is reserved. The self-containing rows refer to object 0 while it is still being
  // read. In the last row 15 is 21, or 10 * 2 + 1, and the ten characters spell 4000000000.
  const Case cases[] = {
      {"nothing", "", "truncated"},
      {"integer without its U29", "04", "truncated"},
      {"U29 cut short", "04 FF FF FF", "truncated"},
      {"double cut short", "05 3F F8 00", "truncated"},
      {"text cut short", "06 05 68", "truncated"},
      {"member list never ends", "0A 0B 01 03 61 04 01", "truncated"},
      {"dense part cut short", "09 05 01 04 01", "truncated"},
      {"text reference with no texts", "06 00", "text reference 0 of 0"},
      {"text reference past the table", "09 05 01 06 03 61 06 02", "text reference 1 of 1"},
      {"object reference with no objects", "09 00", "object reference 0 of 0"},
      {"date reference past the table", "08 04", "object reference 2 of 0"},
      {"traits reference with no traits", "0A 01", "traits reference 0 of 0"},
      {"absurd text length", "06 FF FF FF FF", "truncated"},
      {"absurd byte-array length", "0C FF FF FF FF", "truncated"},
      {"absurd dense count", "09 FF FF FF FF 01", "elements in"},
      {"absurd sealed count", "0A FF FF FF F3 01", "sealed members in"},
      {"array that contains itself", "09 03 01 09 00", "from inside itself"},
      {"object that contains itself", "0A 0B 01 03 61 0A 00 01", "from inside itself"},
      {"index key opening four billion holes", "09 01 15 34 30 30 30 30 30 30 30 30 30 04 01 01", "too many holes"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(errorOf(hexBytes(c.bytes)).find(c.error), std::string::npos)
        << c.what << ": " << errorOf(hexBytes(c.bytes));
  }
}

TEST(Amf3, EveryCutOfAValidEncodingIsAnError) {
  auto shared = Array::make({1, "two", 3.5});
  Value v = Object::make({{"a", shared},
                          {"b", Array::make({shared, Date{5}, Object::make({{"c", true}})})},
                          {"d", arrayWithHoles({{2, "x"}})},
                          {"e", 1.7e9}});
  const Bytes full = amf3Encode(v);
  // Stops one short of the full size. The outer object ends with its closing empty key, so even
  // the longest cut lacks a needed byte.
  for (std::size_t n = 0; n < full.size(); ++n) {
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(amf3Decode(cut), Amf3Error) << n << " of " << full.size() << " bytes";
  }
}

TEST(Amf3, ReadsOneValueAndLeavesTheRest) {
  Bytes two = amf3Encode(Value("hi"));
  // Appends to the buffer. "hi" takes four bytes, 06 05 68 69, so 300 starts at offset 4.
  amf3Write(Value(300), two);
  std::size_t consumed = 0;
  EXPECT_EQ(amf3Decode(two, &consumed).text(), "hi");
  EXPECT_EQ(consumed, 4u);
  EXPECT_EQ(amf3Decode(std::span(two).subspan(consumed)).toInt(), 300);
}

TEST(Amf3, AmplifyingInputIsCutShort) {
  // A kilobyte of text referenced 20000 times would copy 20 MB out of 41 kB.
  Bytes texts = hexBytes("09 82 B8 41 01 06 8F 51");  // 20000 elements; a 1000-byte text
  texts.insert(texts.end(), 1000, 'x');
  // Starts at 1 because the text itself is element 0. The other 19999 elements are two-byte
  // references to it.
  for (int i = 1; i < 20000; ++i) texts.insert(texts.end(), {0x06, 0x00});
  EXPECT_NE(errorOf(texts).find("too much text"), std::string::npos) << errorOf(texts);

  // Each array opens a hundred thousand holes; together they run out.
  Bytes holes = hexBytes("09 81 C0 01 01");  // 12288 elements
  // 0D is 13, or 6 * 2 + 1, so the key has six characters. 12288 arrays with 100000 holes each
  // would come to about 1.2 billion, so the limit must count across the whole input.
  for (int i = 0; i < 12288; ++i) {
    const Bytes one = hexBytes("09 01 0D 31 30 30 30 30 30 04 01 01");  // a["100000"] = 1
    holes.insert(holes.end(), one.begin(), one.end());
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(errorOf(holes).find("too many holes"), std::string::npos) << errorOf(holes);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Amf3, BothSidesStopAtTheSameDepth) {
  // Wraps an integer in the given number of arrays, so nest(0) would be the bare integer.
  auto nest = [](int levels) {
    Value v = 1;
    for (int i = 0; i < levels; ++i) v = Array::make({v});
    return v;
  };
  Value deepest = nest(kAmf3MaxDepth);
  EXPECT_TRUE(deepEquals(amf3Decode(amf3Encode(deepest)), deepest));
  EXPECT_THROW(amf3Encode(nest(kAmf3MaxDepth + 1)), Amf3Error);

  Bytes tooDeep;
  // The <= makes one level more than the limit. Each 09 03 01 opens an array with one element, and
  // the null after the loop completes the innermost, leaving depth as the sole fault.
  for (int i = 0; i <= kAmf3MaxDepth; ++i) tooDeep.insert(tooDeep.end(), {0x09, 0x03, 0x01});
  tooDeep.push_back(0x01);
  EXPECT_NE(errorOf(tooDeep).find("nested deeper"), std::string::npos);

  // A hundred thousand levels must not reach the stack.
  Bytes hostile;
  // Each group opens an object whose member "a" is the next object. None is closed, so the depth
  // error must come before the reader reaches the end and reports truncation.
  for (int i = 0; i < 100000; ++i) hostile.insert(hostile.end(), {0x0A, 0x0B, 0x01, 0x03, 0x61});
  EXPECT_NE(errorOf(hostile).find("nested deeper"), std::string::npos);
}

TEST(Amf3, WriterRefusesCyclesAndSkipsEmptyKeys) {
  auto loop = Array::make({1});
  loop->push(Object::make({{"back", loop}}));
  // A byte already in the buffer shows that a failed write removes its partial output without
  // touching what came before.
  Bytes out = {0xAA};
  EXPECT_THROW(amf3Write(Value(loop), out), Amf3Error);
  EXPECT_EQ(out, Bytes{0xAA});  // left as it was
  loop->clear();                // break the cycle so it is freed

  TraceCapture trace;
  // An empty key would be written as 01, the byte that closes the member list, and the reader
  // would stop there. The writer therefore leaves that member out and traces it.
  EXPECT_EQ(hexOf(amf3Encode(Value(Object::make({{"", 1}, {"a", 2}})))), "0A 0B 01 03 61 04 02 01");
  EXPECT_TRUE(trace.contains("empty key"));
}

}  // namespace
}  // namespace rt
