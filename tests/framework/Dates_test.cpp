// Clock texts, the calendar readings and the daily-login record, on the runtime's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/MemoryStore.h"
#include "framework/Main.h"
#include "framework/MyUtil.h"
#include "framework/Sutility.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Runtime.h"

namespace {

// Each test gets a reset runtime with a virtual clock and a fresh store, so it begins without a
// login record. The record is an array of count, year, month and day, read here as comma-separated
// text.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::Runtime::reset(true);
    store = std::make_shared<MemoryStore>();
    app.so = store;
  }
  // Moves the wall clock to noon of a local date (noon keeps clear of daylight-saving shifts).
  void setLocalDate(int year, int month, int day, int hours = 12) {
    rt::CalendarTime t;
    t.year = year, t.month = month, t.day = day, t.hours = hours;
    // shiftWall takes a difference, not a target time, so the present wall time is subtracted.
    // That lets a test jump backwards as well as forwards.
    rt::Runtime::get().virtualClock()->shiftWall(rt::fromLocalCalendar(t) - rt::wallTime());
  }
  rt::Value record() const { return store->data->get("last_login"); }
  std::string recordText() const { return record().toText(); }

  Main app;
  std::shared_ptr<MemoryStore> store;
};

TEST_F(DatesTest, FirstLoginThenTheSameDay) {
  setLocalDate(2026, 3, 14);
  EXPECT_TRUE(Sutility::getLoginBounus(app));
  EXPECT_EQ(recordText(), "1,2026,3,14");
  // Noon plus six hours is 18:00 on the same date, so the second call must return false and leave
  // the record alone.
  rt::Runtime::get().virtualClock()->advance(6 * 3600 * 1000);  // still the 14th
  EXPECT_FALSE(Sutility::getLoginBounus(app));
  EXPECT_EQ(recordText(), "1,2026,3,14");
  EXPECT_EQ(store->flushCount, 0) << "the record goes out with somebody else's flush";
}

TEST_F(DatesTest, EachLaterDayCountsOnceWhateverTheGap) {
  // From 31 December to 1 January both month and day get smaller, so the comparison must put the
  // year first. The later jump to 20 May skips 139 days and still adds just 1.
  store->data->set("last_login", rt::Array::make({4, 2025, 12, 31}));
  setLocalDate(2026, 1, 1);
  EXPECT_TRUE(Sutility::getLoginBounus(app));
  EXPECT_EQ(recordText(), "5,2026,1,1");
  setLocalDate(2026, 5, 20);
  EXPECT_TRUE(Sutility::getLoginBounus(app));
  EXPECT_EQ(recordText(), "6,2026,5,20");
}

TEST_F(DatesTest, AClockSetBackNeverCountsAndNeverLowersTheCount) {
  // The steps share this one record, and a refused step must leave it whole for the next. 31
  // December 2025 has a larger month and day than the record but an earlier year, which catches a
  // comparison of the parts taken separately.
  store->data->set("last_login", rt::Array::make({9, 2026, 6, 10}));
  struct Step {
    int y, m, d;
    bool newDay;
    const char* after;
  };
  const Step steps[] = {
      {2026, 6, 9, false, "9,2026,6,10"},   // a day before the record
      {2025, 12, 31, false, "9,2026,6,10"}, // a year before
      {2026, 6, 10, false, "9,2026,6,10"},  // the record's own day
      {2026, 6, 11, true, "10,2026,6,11"},  // once that day has passed
  };
  for (const auto& s : steps) {
    setLocalDate(s.y, s.m, s.d);
    EXPECT_EQ(Sutility::getLoginBounus(app), s.newDay) << s.m << "/" << s.d;
    EXPECT_EQ(recordText(), s.after) << s.m << "/" << s.d;
  }
}

TEST_F(DatesTest, ABrokenRecordStaysAndIsNoNewDay) {
  setLocalDate(2026, 2, 2);
  // Every entry has a wrong date part or a wrong shape. Such a value is neither counted nor
  // overwritten, unlike null, which starts a new record at 1.
  const rt::Value broken[] = {
      rt::Array::make({3, "2025", 1, 1}),  // a text is not a number
      rt::Array::make({3, 2025, 1}),        // day missing
      rt::Value("2025-01-01"),
      rt::Array::make({3, 2025, std::nan(""), 1}),
  };
  for (const auto& b : broken) {
    store->data->set("last_login", b);
    EXPECT_FALSE(Sutility::getLoginBounus(app)) << b.toText();
    EXPECT_TRUE(record().strictEquals(b)) << b.toText();
  }
  store->data->set("last_login", rt::Value::null());  // null counts as no record
  EXPECT_TRUE(Sutility::getLoginBounus(app));
  EXPECT_EQ(recordText(), "1,2026,2,2");
}

TEST_F(DatesTest, CalendarReadings) {
  setLocalDate(2019, 5, 1, 9);  // a Wednesday
  // Adds 7 minutes, 8 seconds and 5 milliseconds to 9:00, so every field of the reading has its
  // own value and swapped positions would show. The month is counted from 1, so May reads 5.
  rt::Runtime::get().virtualClock()->advance(7 * 60 * 1000 + 8 * 1000 + 5);
  const std::vector<rt::Value> d = Sutility::getDayData();
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0].toInt(), 2019);
  EXPECT_EQ(d[1].toInt(), 5);
  EXPECT_EQ(d[2].toInt(), 1);
  EXPECT_EQ(d[3].toText(), "水");
  EXPECT_EQ(d[4].toInt(), 9);
  EXPECT_EQ(d[5].toInt(), 7);
  EXPECT_EQ(d[6].toInt(), 8);
  EXPECT_EQ(d[7].toInt(), 5);
  // With the argument 1 the year is given as 31 instead of 2019, and the text form changes its
  // prefix to match.
  EXPECT_EQ(Sutility::getDayData(1)[0].toInt(), 31);
  EXPECT_EQ(Sutility::getDayDataTXT(),
            (std::vector<std::string>{"西暦2019年", "5月", "1日", "水曜日", "9時", "7分", "8秒", "5ミリ秒"}));
  EXPECT_EQ(Sutility::getDayDataTXT(1)[0], "平成31年");
}

TEST_F(DatesTest, ElapsedTime) {
  const double now = rt::wallTime();
  rt::Runtime::get().virtualClock()->advance(1500);
  EXPECT_DOUBLE_EQ(MyUtil::getElapsedTime(now), 1500);
  // A negative start, a start in the future and NaN all give 0, so callers never receive a
  // negative or NaN duration.
  EXPECT_EQ(MyUtil::getElapsedTime(-1), 0);
  EXPECT_EQ(MyUtil::getElapsedTime(rt::wallTime() + 1), 0);
  EXPECT_EQ(MyUtil::getElapsedTime(std::nan("")), 0);
}

TEST(ClockTexts, SecHenkan) {
  struct Case {
    double in;
    const char* expected;
  };
  // The text has only minutes and seconds, and whole hours drop out: 3725 s is 62 min 5 s, and 62
  // wraps to 02. Fractions are cut, so 59.9 stays at 59, while negative input and NaN read as
  // zero.
  const Case cases[] = {
      {75, "01:15"},      {59.9, "00:59"},     {3725, "02:05"}, {3600, "00:00"}, {0.5, "00:00"},
      {60, "01:00"},      {3599, "59:59"},     {3661, "01:01"}, {0, "00:00"},    {-5, "00:00"},
      {std::nan(""), "00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sutility::secHenkan(c.in), c.expected) << c.in;
}

TEST(ClockTexts, SecToArray) {
  using V = std::vector<std::string>;
  EXPECT_EQ(MyUtil::secToArray(3725), (V{"01", "02", "05"}));
  EXPECT_EQ(MyUtil::secToArray(59), (V{"00", "00", "59"}));
  // Hours do not wrap here, unlike in secHenkan: 360000 / 3600 = 100 is written with three digits.
  // Two digits are a minimum width, not a limit.
  EXPECT_EQ(MyUtil::secToArray(360000), (V{"100", "00", "00"}));
  EXPECT_EQ(MyUtil::secToArray(0), (V{"00", "00", "00"}));
  EXPECT_EQ(MyUtil::secToArray(-3), (V{"00", "00", "00"}));
}

TEST(ClockTexts, TimingProbeChangesNothing) {
  // 1001 comes back scaled, while 1000 on the next line comes back as given. The 20.0 keeps the
  // expected value in floating point, as the comparison is exact.
  EXPECT_EQ(Sutility::_test(1001), 1001 * 20.0 / 3);
  EXPECT_EQ(Sutility::_test(1000), 1000);
  EXPECT_EQ(Sutility::_test2(-1000000), -1000000);
  // Nothing is compared here; the call only has to return.
  Sutility::time_keisoku();
}

}  // namespace

namespace {

TEST_F(DatesTest, TheRecordHoldsWholeNumbers) {
  // The fields are floating-point values on purpose: they must be accepted as numbers, and the new
  // record must be written as integers.
  store->data->set("last_login", rt::Array::make({2.0, 2026.0, 1.0, 1.0}));  // as read back from older saves
  setLocalDate(2026, 1, 2);
  EXPECT_TRUE(Sutility::getLoginBounus(app));
  const rt::Value r = record();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(r[i].isInteger()) << i;
  EXPECT_EQ(recordText(), "3,2026,1,2");
  // A count that is not a number starts again from 0 rather than spoiling the record.
  store->data->set("last_login", rt::Array::make({"x", 2026, 1, 2}));
  setLocalDate(2026, 1, 3);
  // Only the count is a text here and the date is sound, so the day still counts: 0 + 1 = 1. A
  // text in a date field would have been refused instead.
  EXPECT_TRUE(Sutility::getLoginBounus(app));
  EXPECT_EQ(recordText(), "1,2026,1,3");
}

}  // namespace
