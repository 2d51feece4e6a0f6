/*
 * Exercises a store that keeps a map in memory and saves it as rows of key, text and type tag in
 * an SQLite table. A typical test starts a store on its own folder, changes the map through data,
 * calls flush() to write the differences, then starts a second store to see what was really saved.
 * Others read or insert rows directly, which works only after a first start has created the table.
 * The last tests run single SQL statements through the same connection, where an error puts the
 * store into a state that refuses further flushes.
 */
#include "savedata/MySqlLite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SqlStoreFixture.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Runtime.h"
#include "savedata/OneSQL.h"

namespace {

using rt::Array;
using rt::Value;

Value arr(std::initializer_list<Value> items) { return Value(Array::make(items)); }

// An array whose element 0 is a hole, as the save map's per-world arrays start.
Value fromOne(std::initializer_list<Value> items) {
  auto a = Array::make();
  // Counting from 1 makes fromOne({1, 1, 1}) an array of length 4 whose element 0 was never set.
  std::size_t i = 1;
  for (const Value& v : items) a->set(i++, v);
  return Value(a);
}

// The runtime is reset on both sides of a test, so state left by an earlier one cannot reach it
// and its own does not reach the next.
class SqlStore : public ::testing::Test {
 protected:
  void SetUp() override { rt::Runtime::reset(false); }
  void TearDown() override { rt::Runtime::reset(false); }
};

// What a value is stored as, and what it is after a restart.
struct CodecCase {
  // Added to each failed check, since a key such as k7 does not tell which case broke.
  const char* intent;
  Value value;
  std::string type;
  std::string text;  // "*" when the text is not looked at (Base64 of AMF3)
  Value after;
};

TEST_F(SqlStore, ValuesAreStoredUnderTheirTagAndReadBackAfterARestart) {
  SqlStoreFolder folder;
  // In "A" every element ends with a line break, so a hole and three ones give "\n1\n1\n1\n". In
  // "AA" every cell ends with a tab and every inner array with a line break, so a hole followed by
  // {100, 0} gives "\n100\t0\t\n". Elements that contain these separators, and deeper nesting,
  // would be ambiguous as text and go to AMF3 instead.
  const std::vector<CodecCase> cases = {
      {"a text", Value("abc"), "P", "abc", Value("abc")},
      {"a number comes back as its text", Value(5), "P", "5", Value("5")},
      {"a real keeps its digits", Value(0.1), "P", "0.1", Value("0.1")},
      {"a Boolean", Value(true), "P", "true", Value(true)},
      {"the text true reads as the Boolean", Value("true"), "P", "true", Value(true)},
      {"an empty array", arr({}), "A", "", arr({})},
      {"the key counts: element 0 unset", fromOne({1, 1, 1}), "A", "\n1\n1\n1\n", arr({"", "1", "1", "1"})},
      {"per-world states: element 0 unset, cells as texts", fromOne({arr({100, 0})}), "AA", "\n100\t0\t\n",
       arr({arr({}), arr({"100", "0"})})},
      {"null inside an array is its text", arr({Value::null(), false}), "A", "null\nfalse\n", arr({"null", false})},
      {"numbers in their shortest form", arr({1e-7, 1e21, 2.5}), "A", "1e-7\n1e+21\n2.5\n", arr({"1e-7", "1e+21", "2.5"})},
      {"three levels keep every cell", arr({arr({arr({1, 2}), arr({3})})}), "AMF3", "*", arr({arr({arr({1, 2}), arr({3})})})},
      {"a line break inside an element", arr({"a\nb", "c\td"}), "AMF3", "*", arr({"a\nb", "c\td"})},
      {"a map", Value(rt::Object::make({{"a", 1}})), "AMF3", "*", Value(rt::Object::make({{"a", 1}}))},
  };
  {
    // The block ends this store before the second one starts. Checking its own map would prove
    // nothing, because there the 5 is still a number and not yet the text "5".
    auto store = folder.start();
    for (std::size_t i = 0; i < cases.size(); ++i) store->data->set("k" + std::to_string(i), cases[i].value);
    ASSERT_TRUE(store->flush());
  }
  const auto rows = SqlStoreFolder::rows(folder.user());
  auto restarted = folder.start();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const CodecCase& c = cases[i];
    const std::string key = "k" + std::to_string(i);
    // Looked up by key, so the test does not depend on the order in which the rows come back.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r[0] == key; });
    ASSERT_NE(row, rows.end()) << c.intent;
    EXPECT_EQ((*row)[2], c.type) << c.intent;
    if (c.text != "*") {
      EXPECT_EQ((*row)[1], c.text) << c.intent;
    }
    EXPECT_TRUE(rt::deepEquals(restarted->data->get(key), c.after, false)) << c.intent;
  }
}

TEST_F(SqlStore, AHoleIsReplacedByTheEmptyTextInTheWorkingMapWhenItIsWritten) {
  SqlStoreFolder folder;
  auto store = folder.start();
  // This handle shares its array with the store's map, so what flush() changes in there is visible
  // here.
  const Value keys = fromOne({1, 1, 1});
  store->data->set("kagi_su", keys);
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(keys.get(std::size_t{0}).toText(), "");
  // Shows that element 0 now exists, rather than merely reading as an empty text.
  EXPECT_TRUE(keys.array()->has(0));
}

TEST_F(SqlStore, OldCommaJoinedCellsAndVectorRowsStillRead) {
  SqlStoreFolder folder;
  // Called only to create the database and its table, which the INSERT below needs.
  folder.start();
  {
    rt::SqlConnection c;
    c.open(rt::File(folder.user()), rt::SqlConnection::Mode::Create);
    c.exec("INSERT INTO etc_data_kumipa2 VALUES ('old', '\n0,0,1\t\n', 'AA'), ('vi', '1\n2.7\nx\n', 'VI'),"
           " ('vb', 'true\nfalse\n\nyes\n', 'VB'), ('vn', '\n1.5\nx\n', 'VN'), ('vs', 'a\nnull\n', 'VS'),"
           " ('odd', 'as it is', 'ZZ'), ('crlf', 'a\r\nb\r\n', 'A')");
  }
  auto store = folder.start();
  const rt::ObjectPtr& d = store->data;
  // Only the tab separates cells: "0,0,1" stays one text and is not split at its commas.
  EXPECT_TRUE(rt::deepEquals(d->get("old"), arr({arr({}), arr({"0,0,1"})}), false));
  // The fraction of 2.7 is dropped, and the unreadable "x" becomes 0.
  EXPECT_TRUE(rt::deepEquals(d->get("vi"), arr({1, 2, 0}), false));
  // "false" and the empty line read as false, while "yes" reads as true.
  EXPECT_TRUE(rt::deepEquals(d->get("vb"), arr({true, false, false, true}), false));
  // Compared element by element because NaN equals nothing, itself included. Here "x" becomes NaN
  // and not the 0 it gives under VI.
  EXPECT_EQ(d->get("vn").get(std::size_t{0}).toNumber(), 0);
  EXPECT_EQ(d->get("vn").get(std::size_t{1}).toNumber(), 1.5);
  EXPECT_TRUE(std::isnan(d->get("vn").get(std::size_t{2}).toNumber()));
  EXPECT_TRUE(d->get("vs").get(std::size_t{1}).isNull());
  // A row with an unknown tag keeps its text unchanged instead of being dropped.
  EXPECT_EQ(d->get("odd").toText(), "as it is");
  EXPECT_TRUE(rt::deepEquals(d->get("crlf"), arr({"a", "b"}), false));
}

// --- the diff flush ---

class FlushTrace {
 public:
  // The callback captures this, so the object has to stay in place while it is attached.
  explicit FlushTrace(MySqlLite& store) : connection_(store.oneSQL->connIns) {
    connection_.setTrace([this](const std::string& sql) { lines.push_back(sql); });
  }
  // Detaches the callback before lines goes away. Declare the trace after the store, so that it is
  // destroyed first and connection_ is still valid here.
  ~FlushTrace() { connection_.setTrace(nullptr); }
  std::vector<std::string> lines;

 private:
  rt::SqlConnection& connection_;
};

TEST_F(SqlStore, AFlushWritesOnlyWhatChangedInOneTransaction) {
  SqlStoreFolder folder;
  {
    auto store = folder.start();
    store->data->set("five", 5);
    store->data->set("list", arr({1, 2}));
    store->data->set("gone", "x");
    ASSERT_TRUE(store->flush());
  }
  // A fresh store, so the comparison is against texts loaded from the file and not against values
  // set in this run.
  auto store = folder.start();
  FlushTrace trace(*store);

  // Loaded "5" against 5 and an unchanged array: nothing to write, not even a transaction's work.
  store->data->set("five", 5);
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"BEGIN", "COMMIT"}));

  trace.lines.clear();
  // The saved text "1\n2\n" becomes "1\n3\n", which is a change; an array of the texts "1" and "2"
  // would have been equal.
  store->data->set("list", arr({"1", "3"}));
  store->data->set("new", true);
  store->data->set("gone", Value::null());
  ASSERT_TRUE(store->flush());
  // BEGIN, one statement for each of the three changed keys, and COMMIT. The unchanged key "five"
  // adds none.
  ASSERT_EQ(trace.lines.size(), 5u);
  EXPECT_EQ(trace.lines.front(), "BEGIN");
  EXPECT_NE(trace.lines[1].find("UPDATE etc_data_kumipa2"), std::string::npos);
  EXPECT_NE(trace.lines[1].find("'list'"), std::string::npos);
  EXPECT_NE(trace.lines[2].find("DELETE FROM etc_data_kumipa2 WHERE key = 'gone'"), std::string::npos);
  EXPECT_NE(trace.lines[3].find("INSERT INTO etc_data_kumipa2"), std::string::npos);
  EXPECT_EQ(trace.lines.back(), "COMMIT");

  // A key left null is deleted again at every flush, and each makes the backup due.
  trace.lines.clear();
  // Cleared by hand, so that the 1 checked below can only come from this flush.
  store->oneSQL->backUpupdFlg = 0;
  ASSERT_TRUE(store->flush());
  // BEGIN, the repeated DELETE and COMMIT.
  EXPECT_EQ(trace.lines.size(), 3u);
  EXPECT_EQ(store->oneSQL->backUpupdFlg, 1);
}

TEST_F(SqlStore, AFailedFlushAnswersFalseKeepsTheFileAndIsWrittenByTheNextOne) {
  SqlStoreFolder folder;
  auto store = folder.start();
  store->data->set("small", 1);
  ASSERT_TRUE(store->flush());
  const auto before = SqlStoreFolder::rows(folder.user());

  // The database may not grow: a value larger than a page needs new pages.
  store->oneSQL->connIns.exec("PRAGMA max_page_count = " + std::to_string(1 + 1));
  // This change alone would fit into the existing page. It is here to show that the failure of
  // "big" takes it back as well.
  store->data->set("small", 2);
  store->data->set("big", std::string(20000, 'x'));
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->oneSQL->flushFlg, 0);
  // Unlike a failing single statement, a failed flush does not enter the error state; otherwise
  // the retry below would be refused.
  EXPECT_EQ(store->oneSQL->openErrFlg, 0);
  EXPECT_EQ(SqlStoreFolder::rows(folder.user()), before);
  EXPECT_NE(store->oneSQL->errorMessage().find("データの書き込みに失敗しました"), std::string::npos);

  // Nothing is set again after the limit is raised. The next flush has to find both changes
  // itself, so a failed flush must not count them as saved.
  store->oneSQL->connIns.exec("PRAGMA max_page_count = 1000000");
  ASSERT_TRUE(store->flush());
  auto restarted = folder.start();
  EXPECT_EQ(restarted->data->get("small").toText(), "2");
  EXPECT_EQ(restarted->data->get("big").toText().size(), 20000u);
}

TEST_F(SqlStore, ARowWhoseValueIsNullIsWrittenAgainWithoutBreakingTheKey) {
  SqlStoreFolder folder;
  folder.start();
  {
    rt::SqlConnection c;
    c.open(rt::File(folder.user()), rt::SqlConnection::Mode::Create);
    c.exec("INSERT INTO etc_data_kumipa2 VALUES ('empty', NULL, 'P')");
  }
  auto store = folder.start();
  // The row exists although its value is NULL. Choosing INSERT because the old value looks missing
  // would collide with the key, so exactly one row is expected.
  store->data->set("empty", "filled");
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(SqlStoreFolder::rows(folder.user()), (std::vector<std::vector<std::string>>{{"empty", "filled", "P"}}));
}

TEST_F(SqlStore, FlushIsRefusedAfterAnImportWhileClosedAndInTheErrorState) {
  SqlStoreFolder folder;
  auto store = folder.start();
  store->data->set("a", 1);
  store->torikomiSaikidou = true;
  EXPECT_FALSE(store->flush());
  // Each cause is removed before the next is tried, so every refusal has a single reason.
  store->torikomiSaikidou = false;
  store->_close();
  EXPECT_FALSE(store->flush());
  store->_open();
  // Succeeds because neither the import flag nor a close leaves a lasting block.
  EXPECT_TRUE(store->flush());
  store->oneSQL->disp_err_pop("x");
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->getResultLength(), 0);
  EXPECT_EQ(store->fetchRow(), nullptr);
}

// --- single statements ---

TEST_F(SqlStore, SingleStatementsBindEveryValueAndWriteTheTimeMarkersAsExpressions) {
  SqlStoreFolder folder;
  auto store = folder.start();
  store->execute("CREATE TABLE notes (id TEXT, body TEXT, at TEXT)");
  // The quote and the semicolon would end the literal if the text were pasted into the SQL.
  store->insertAction("notes", rt::Object::make({{"id", 1}, {"body", "it's; DROP TABLE notes"}, {"at", *store->getNow()}}));
  // A text in hash signs must be bound like any other. Written into the statement as an expression
  // it would be a syntax error and stop the store.
  store->insertAction("notes", rt::Object::make({{"id", 2}, {"body", "#not a marker#"}, {"at", *store->getTime()}}));
  // Two sources of bound values meet here: the new body, and the argument for the placeholder in
  // the condition.
  store->updateAction("notes", rt::Object::make({{"body", true}}), "id = ?", Array::make({"2"}));
  store->selectAction("SELECT id, body, at FROM notes ORDER BY id");
  ASSERT_EQ(store->getResultLength(), 2);
  rt::ObjectPtr first = store->fetchRow();
  EXPECT_EQ(first->get("body").toText(), "it's; DROP TABLE notes");
  EXPECT_EQ(first->get("at").toText().size(), 19u);  // YYYY-MM-DD HH:MM:SS
  rt::ObjectPtr second = store->fetchRow();
  EXPECT_EQ(second->get("body").toText(), "true");
  // The column is TEXT, so the time is turned back into a number first. A date text like the one
  // in the first row would not pass.
  EXPECT_GT(rt::textToNumber(second->get("at").toText()), 1.6e9);
  EXPECT_EQ(store->fetchRow(), nullptr);

  store->deleteAction("notes", "id = ?", Array::make({"1"}));
  store->selectAction("SELECT id FROM notes");
  EXPECT_EQ(store->getResultLength(), 1);

  // A table or column name that is not a plain name is refused and runs nothing.
  store->insertAction("notes; DROP TABLE notes", rt::Object::make({{"id", 3}}));
  // Names cannot be bound as parameters. This one would close the column list and bring its own
  // VALUES, hence the check before anything runs.
  store->insertAction("notes", rt::Object::make({{"id) VALUES (9); --", 3}}));
  store->selectAction("SELECT id FROM notes");
  EXPECT_EQ(store->getResultLength(), 1);
  // A refused name is not an SQL error, so the store stays usable.
  EXPECT_EQ(store->oneSQL->openErrFlg, 0);
}

TEST_F(SqlStore, AFailingStatementShowsTheSqlErrorAndStopsTheStore) {
  SqlStoreFolder folder;
  auto store = folder.start();
  store->selectAction("SELECT * FROM no_such_table");
  EXPECT_EQ(store->oneSQL->openErrFlg, OneSQL::ERR_POPUP);
  EXPECT_TRUE(store->oneSQL->errorMessage().starts_with("SQLエラー<br>-------------------<br><br>"));
  EXPECT_NE(store->oneSQL->errorMessage().find("no such table"), std::string::npos);
  // A flush without changes answers true on a working store, so the false below comes from the
  // error state.
  store->data->set("a", 1);
  EXPECT_FALSE(store->flush());
}

}  // namespace
