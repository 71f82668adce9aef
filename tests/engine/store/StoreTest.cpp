/*
 * Exercises a key-value store of 32-bit integers and texts kept in an SQLite file, through its
 * public calls and by looking at the file from outside. Tests that need files make their own
 * temporary folder, write through one store, then check through the same store, a reopened one or
 * a separate SQLite connection. Problems the store reports are mostly gathered in a list, so a
 * test can demand silence or one particular message. The inner scopes matter: they close a store
 * or connection before the next step reads or reopens the file. Later parts bring in damaged and
 * foreign files, unreachable paths, changed environment variables and a child process killed while
 * writing.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/Store.h"

namespace sk {
namespace {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/skidline-store-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
      // The fatal ASSERT macros return from the enclosing function, which a constructor does not
      // allow, so the failure is recorded and path_ stays empty.
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    path_ = made;
  }
  ~TempDir() {
    // With an error code remove_all does not throw on a file system error. An exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Lists the direct entries as bare names. The order of a directory listing is unspecified, so
  // callers search or count and never rely on position.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(path_)) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

 private:
  fs::path path_;
};

// Reads in binary, so NUL bytes and line ends come back unchanged. A file that cannot be opened
// gives an empty string, which then fails a comparison with the expected content.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the bytes
  // are in the file before a store opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A connection of its own, to look at the file the way another program would.
class RawDb {
 public:
  explicit RawDb(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing file is a failure here, instead of being silently
    // replaced by a new empty database.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      // SQLite normally hands out a handle even when opening fails. The message is read from it,
      // and the destructor closes it in either case.
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // The first column of every row, as text.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
      // The pointer is valid only until the next step or finalize, so the text is copied into rows
      // at once. An SQL NULL comes as a null pointer and is listed as the word NULL.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      rows.emplace_back(text ? text : "NULL");
    }
    // The loop ends on the first result that is not a row. Anything but SQLITE_DONE means the
    // query broke off and rows is incomplete.
    EXPECT_EQ(code, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_);
    // sqlite3_close refuses to close a connection that still has unfinished statements, so this
    // must come before the destructor runs.
    sqlite3_finalize(statement);
    return rows;
  }
  void Exec(const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

// A store whose problems are collected instead of printed.
struct QuietStore {
  Store Prefs;
  std::vector<std::string> Problems;
  // The sink captures this, so the object must stay where it was built: a copy would go on
  // reporting into the list of the original.
  QuietStore() {
    Prefs.SetProblemSink([this](const std::string& problem) { Problems.push_back(problem); });
  }
};

struct IntCase {
  std::string Key;
  int32_t Value;
};
struct TextCase {
  std::string Key;
  std::string Value;
};

// Both ends of the int32_t range, zero and a negative number show up a value that is narrowed or
// loses its sign on the way through the file.
const std::vector<IntCase> IntCases = {
    {"Total_Coin", 1250},
    {"Zero", 0},
    {"Negative", -1},
    {"Smallest", std::numeric_limits<int32_t>::min()},
    {"Largest", std::numeric_limits<int32_t>::max()},
    {"PrchasedVehicle12", 1},
    {"", 77},  // the empty key is a key like any other
};

// The text with a NUL inside needs its length spelled out: 4 + 1 + 5 = 10 bytes. Built from the
// literal alone it would stop at "left". The long text of 100000 bytes cannot fit in one database
// page of 4096.
const std::vector<TextCase> TextCases = {
    {"AdsEnabled", "Yes"},
    {"Empty", ""},
    {"Unicode", "Fahrer \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac"},
    {"EmbeddedNul", std::string("left\0right", 10)},
    {"Long", std::string(100000, 'x')},
};

void WriteCases(Store& store) {
  for (const auto& item : IntCases) {
    store.SetInt(item.Key, item.Value);
  }
  for (const auto& item : TextCases) {
    store.SetString(item.Key, item.Value);
  }
}

// The fallback 12345 is not among the values, so a missing integer cannot pass. A missing text
// would read as "", just like the entry "Empty", which is why the callers also compare the size of
// All().
void ExpectCases(const Store& store) {
  for (const auto& item : IntCases) {
    EXPECT_EQ(store.GetInt(item.Key, 12345), item.Value) << "key \"" << item.Key << '"';
  }
  for (const auto& item : TextCases) {
    EXPECT_EQ(store.GetString(item.Key), item.Value) << "key \"" << item.Key << '"';
  }
}

// The keys of both lists are distinct, so the sum is the number of rows: 7 + 5 = 12. It must stay
// below both lists, since objects in one source file are initialised in the order of their
// definition.
const size_t CaseCount = IntCases.size() + TextCases.size();

TEST(StoreTest, ValuesReadBackAtOnceInMemoryAndInAFile) {
  TempDir dir;
  for (const std::string& path : {std::string(":memory:"), dir.File("prefs.db")}) {
    SCOPED_TRACE(path);
    QuietStore store;
    EXPECT_TRUE(store.Prefs.Open(path));
    // Opening ":memory:" succeeds like a file does, but the store must then say that its values
    // will not last.
    EXPECT_EQ(store.Prefs.IsPersistent(), path != ":memory:");
    WriteCases(store.Prefs);
    ExpectCases(store.Prefs);
    EXPECT_EQ(store.Prefs.All().size(), CaseCount);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(store.Problems.empty()) << store.Problems.front();
  }
}

TEST(StoreTest, ReopeningAFileKeepsEveryValue) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    QuietStore store;
    ASSERT_TRUE(store.Prefs.Open(path));
    WriteCases(store.Prefs);
    store.Prefs.SetInt("Overwritten", 1);
    store.Prefs.SetInt("Overwritten", 2);
  }
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  ExpectCases(store.Prefs);
  EXPECT_EQ(store.Prefs.GetInt("Overwritten"), 2);
  // Two writes to "Overwritten" leave one row, not two: 12 + 1 = 13.
  EXPECT_EQ(store.Prefs.All().size(), CaseCount + 1);
  EXPECT_TRUE(store.Problems.empty()) << store.Problems.front();

  // A second Open of the same store drops nothing that was written.
  ASSERT_TRUE(store.Prefs.Open(path));
  EXPECT_EQ(store.Prefs.GetInt("Overwritten"), 2);
}

TEST(StoreTest, MissingKeysAndKeysOfTheOtherKindReadAsDefaults) {
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(":memory:"));
  EXPECT_EQ(store.Prefs.GetInt("Never"), 0);
  EXPECT_EQ(store.Prefs.GetInt("CameraIndex0", 3), 3);
  EXPECT_EQ(store.Prefs.GetString("Never"), "");
  EXPECT_FALSE(store.Prefs.HasKey("Never"));

  store.Prefs.SetString("Text", "5");
  store.Prefs.SetInt("Number", 5);
  // Kinds are not converted. The text "5" asked for as a number gives the caller's default -9, and
  // the number 5 asked for as text gives "". HasKey answers for either kind.
  EXPECT_EQ(store.Prefs.GetInt("Text", -9), -9);
  EXPECT_EQ(store.Prefs.GetString("Number"), "");
  EXPECT_TRUE(store.Prefs.HasKey("Text"));
  EXPECT_TRUE(store.Prefs.HasKey("Number"));
}

TEST(StoreTest, AWriteReplacesTheKindAndAllListsKindsInKeyOrder) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    QuietStore store;
    ASSERT_TRUE(store.Prefs.Open(path));
    // "b" goes from integer to text and "a" from text to integer, so both directions are covered.
    // "b" is written first, so a list in order of insertion would fail the checks on All() below.
    store.Prefs.SetInt("b", 4);
    store.Prefs.SetString("b", "four");
    store.Prefs.SetString("a", "one");
    store.Prefs.SetInt("a", 1);
  }
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  EXPECT_EQ(store.Prefs.GetInt("a", -1), 1);
  EXPECT_EQ(store.Prefs.GetString("a"), "");
  EXPECT_EQ(store.Prefs.GetString("b"), "four");
  EXPECT_EQ(store.Prefs.GetInt("b", -1), -1);

  const std::vector<Store::Entry> all = store.Prefs.All();
  // Two entries prove that the change of kind replaced the row instead of adding one. The check is
  // fatal because the lines below index into the list.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Key, "a");
  EXPECT_EQ(all[0].Kind, Store::ValueKind::Int);
  EXPECT_EQ(all[0].IntValue, 1);
  EXPECT_EQ(all[1].Key, "b");
  EXPECT_EQ(all[1].Kind, Store::ValueKind::Text);
  EXPECT_EQ(all[1].TextValue, "four");
}

TEST(StoreTest, KeysAndTextsThatLookLikeSqlAreStoredLiterally) {
  // Quotes, statement ends, parameter names, wildcards and a line break: they would change the
  // meaning of a statement if keys were pasted into it.
  const std::vector<std::string> keys = {
      "'",  "\"",   "it's", "'; DROP TABLE prefs; --", "x', 'int', 1, NULL) ON CONFLICT DO NOTHING; --",
      "?1", ":key", "%_*",  "key\nwith newline",
  };
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    QuietStore store;
    ASSERT_TRUE(store.Prefs.Open(path));
    for (size_t i = 0; i < keys.size(); ++i) {
      // Every string serves once as a key and once as a value: "it's" at index 2 holds 102, and
      // the key "text2" holds "it's".
      store.Prefs.SetInt(keys[i], static_cast<int32_t>(i) + 100);
      store.Prefs.SetString("text" + std::to_string(i), keys[i]);
    }
    EXPECT_TRUE(store.Problems.empty()) << store.Problems.front();
  }
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store.Prefs.GetInt(keys[i], -1), static_cast<int32_t>(i) + 100) << keys[i];
    EXPECT_EQ(store.Prefs.GetString("text" + std::to_string(i)), keys[i]);
  }
  RawDb raw(path);
  // The nine strings give 2 * 9 = 18 rows, so none of them dropped the table, overwrote another
  // key or failed to arrive.
  EXPECT_EQ(raw.Column("SELECT count(*) FROM prefs"), std::vector<std::string>{std::to_string(2 * keys.size())});
  // Inside an SQL literal a quote is written twice, so this looks for the key it's.
  EXPECT_EQ(raw.Column("SELECT kind FROM prefs WHERE key = 'it''s'"), std::vector<std::string>{"int"});
}

TEST(StoreTest, EachWriteIsCommittedToTheFileBeforeItReturns) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  store.Prefs.SetInt("Total_Coin", 300);
  store.Prefs.SetString("AdsEnabled", "No");

  // The store stays open: another connection sees the values only if they were committed.
  RawDb raw(path);
  EXPECT_EQ(raw.Column("SELECT int_value FROM prefs WHERE key = 'Total_Coin'"), std::vector<std::string>{"300"});
  EXPECT_EQ(raw.Column("SELECT text_value FROM prefs WHERE key = 'AdsEnabled'"), std::vector<std::string>{"No"});
  // SQLite records the write-ahead mode in the database file itself, so a second connection
  // reports the mode the store chose.
  EXPECT_EQ(raw.Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST(StoreTest, RowsThatAreNoIntegerOrTextEntryReadAsMissing) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  {
    QuietStore store;
    ASSERT_TRUE(store.Prefs.Open(path));
    store.Prefs.SetInt("Fine", 1);
  }
  {
    RawDb raw(path);
    // 1099511627776 is 2 to the power of 40: it fits SQLite's 64-bit integers but not int32_t. The
    // insert names no columns, so it depends on the table having exactly four, with the key first,
    // then kind, integer and text.
    raw.Exec("INSERT INTO prefs VALUES ('Huge', 'int', 1099511627776, NULL)");
    raw.Exec("INSERT INTO prefs VALUES ('Fraction', 'int', 2.5, NULL)");
  }
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  EXPECT_EQ(store.Prefs.GetInt("Fine"), 1);
  EXPECT_EQ(store.Prefs.GetInt("Huge", -1), -1);
  EXPECT_FALSE(store.Prefs.HasKey("Fraction"));
  // Both unusable rows are reported in a single message that carries their number.
  ASSERT_EQ(store.Problems.size(), 1u);
  EXPECT_NE(store.Problems[0].find("2 row(s)"), std::string::npos) << store.Problems[0];

  // A skipped row does not block its key: the new value takes its place and is there after opening
  // again.
  store.Prefs.SetInt("Huge", 5);
  ASSERT_TRUE(store.Prefs.Open(path));
  EXPECT_EQ(store.Prefs.GetInt("Huge"), 5);
}

// --- damaged files ---------------------------------------------------------------------------

// A store file of several pages, then one of its b-tree pages overwritten.
std::string DamagedStoreBytes(const TempDir& dir) {
  const std::string path = dir.File("source.db");
  {
    Store store;
    store.Open(path);
    // The values alone make 2000 * 40 = 80000 bytes, well above the four pages that the size check
    // below asks for.
    for (int i = 0; i < 2000; ++i) {
      store.SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
  }
  // Read only after the store has closed. Until then, recent writes may sit in the separate log
  // file and be absent from these bytes.
  std::string bytes = ReadFile(path);
  fs::remove(path);
  const size_t pageSize = 4096;
  EXPECT_GT(bytes.size(), 4 * pageSize);
  // The first 4096 bytes, with SQLite's file header, stay as they are, so the file still passes
  // for a database at its start. Bytes 4096 to 12287 are overwritten.
  for (size_t i = pageSize; i < 3 * pageSize && i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(0xA5);
  }
  return bytes;
}

// A sound SQLite file made by some other program.
std::string ForeignDatabaseBytes(const TempDir& dir, const std::string& sql) {
  const std::string path = dir.File("foreign.db");
  {
    sqlite3* db = nullptr;
    // Unlike RawDb, plain sqlite3_open creates the file when it does not exist.
    sqlite3_open(path.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  std::string bytes = ReadFile(path);
  fs::remove(path);
  return bytes;
}

// "<name>.corrupt-YYYYMMDD-HHMMSS", optionally followed by "-<counter>".
bool IsAsideName(const std::string& name, const std::string& original) {
  const std::string prefix = original + ".corrupt-";
  if (!name.starts_with(prefix)) {
    return false;
  }
  // For "prefs.db.corrupt-20240307-090503" this leaves "20240307-090503": eight digits, a dash at
  // index 8 and six digits from index 9, 15 characters in all.
  const std::string rest = name.substr(prefix.size());
  const auto digits = [&rest](size_t from, size_t count) {
    // Checking the length first keeps the loop inside the string, so a name that is too short is
    // simply refused.
    if (rest.size() < from + count) {
      return false;
    }
    for (size_t i = from; i < from + count; ++i) {
      if (rest[i] < '0' || rest[i] > '9') {
        return false;
      }
    }
    return true;
  };
  if (!digits(0, 8) || rest.size() < 15 || rest[8] != '-' || !digits(9, 6)) {
    return false;
  }
  // A counter such as "-2" makes 17 characters, with the dash at index 15 and digits from 16. A
  // bare dash at the end is refused, and so is "-wal", so a log moved aside is not counted as a
  // database.
  return rest.size() == 15 || (rest[15] == '-' && rest.size() > 16 && digits(16, rest.size() - 16));
}

TEST(StoreTest, ABadFileIsMovedAsideWithATimestampAndAnEmptyStoreStarts) {
  TempDir dir;
  // The length 16 keeps the NUL that ends SQLite's file signature. Built without it, the string
  // would have 15 bytes.
  std::string header("SQLite format 3\0", 16);
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // The list runs from plain text to perfectly sound databases. A healthy file counts as bad too
  // when its prefs table has other columns or when it has no such table.
  const std::vector<Case> cases = {
      {"text file", "Total_Coin=5000\nCurrent_Car=3\n"},
      {"binary noise", std::string(8192, '\x5a')},
      {"header then noise", header + std::string(4096, '\x01')},
      {"damaged pages", DamagedStoreBytes(dir)},
      {"table of the same name", ForeignDatabaseBytes(dir,
                                                      "CREATE TABLE prefs (name TEXT, "
                                                      "score REAL); INSERT INTO prefs "
                                                      "VALUES ('x', 1.5)")},
      {"other tables only", ForeignDatabaseBytes(dir, "CREATE TABLE laps (t REAL)")},
  };

  for (const Case& item : cases) {
    SCOPED_TRACE(item.Name);
    // A folder for each case, so that exactly one aside file can be expected below.
    TempDir caseDir;
    const std::string path = caseDir.File("prefs.db");
    WriteFile(path, item.Bytes);
    {
      QuietStore store;
      EXPECT_TRUE(store.Prefs.Open(path));
      EXPECT_TRUE(store.Prefs.IsPersistent());
      EXPECT_TRUE(store.Prefs.All().empty());
      // This write goes to the new file. The aside file is read afterwards, so the comparison
      // would also notice a write that reached the old one.
      store.Prefs.SetInt("After", 1);

      std::vector<std::string> asides;
      for (const std::string& name : caseDir.Names()) {
        if (IsAsideName(name, "prefs.db")) {
          asides.push_back(name);
        }
      }
      ASSERT_EQ(asides.size(), 1u);
      const std::string aside = caseDir.File(asides[0]);
      // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message.
      EXPECT_TRUE(ReadFile(aside) == item.Bytes) << "the bad file must be kept as it was";

      ASSERT_EQ(store.Problems.size(), 1u);
      // The space matters: the aside path begins with the same characters as path, so without it
      // the aside name alone would satisfy the search.
      EXPECT_NE(store.Problems[0].find(path + " "), std::string::npos) << store.Problems[0];
      EXPECT_NE(store.Problems[0].find(aside), std::string::npos) << store.Problems[0];
      EXPECT_EQ(store.Prefs.LastProblem(), store.Problems[0]);
    }
    QuietStore reopened;
    EXPECT_TRUE(reopened.Prefs.Open(path));
    EXPECT_EQ(reopened.Prefs.GetInt("After"), 1);
    EXPECT_TRUE(reopened.Problems.empty()) << reopened.Problems.front();
  }
}

TEST(StoreTest, TheLogOfABadFileTravelsWithIt) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  WriteFile(path, "not a database at all, just some text that is long enough");
  // SQLite finds a log by name, as the database path plus "-wal". Left behind, this one would lie
  // next to the new prefs.db as if it were its own.
  WriteFile(path + "-wal", "a log that belongs to the bad file");
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  store.Prefs.SetInt("k", 1);

  std::optional<std::string> asideLog;
  for (const std::string& name : dir.Names()) {
    if (name.find(".corrupt-") != std::string::npos && name.ends_with("-wal")) {
      asideLog = dir.File(name);
    }
  }
  ASSERT_TRUE(asideLog.has_value());
  EXPECT_EQ(ReadFile(*asideLog), "a log that belongs to the bad file");
  // Cutting the four characters of "-wal" gives the aside name of the database, so this also
  // proves that both files got the same stamp.
  EXPECT_EQ(ReadFile(asideLog->substr(0, asideLog->size() - 4)),
            "not a database at all, just some text that is long enough");
  EXPECT_EQ(RawDb(path).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST(StoreTest, TheAsideNameCountsUpWhenTaken) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  std::tm moment{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 stand for March 2024. The
  // single-digit day, hour, minute and second check the zero padding.
  moment.tm_year = 2024 - 1900;
  moment.tm_mon = 2;
  moment.tm_mday = 7;
  moment.tm_hour = 9;
  moment.tm_min = 5;
  moment.tm_sec = 3;
  // Lets mktime work out whether daylight saving time applies. mktime reads the fields as local
  // time, and the expected stamp shows the same local clock.
  moment.tm_isdst = -1;
  const std::time_t when = std::mktime(&moment);
  const std::string stamped = path + ".corrupt-20240307-090503";

  EXPECT_EQ(Store::CorruptPathFor(path, when), stamped);
  WriteFile(stamped, "x");
  // The plain name counts as the first, so the counter starts at 2.
  EXPECT_EQ(Store::CorruptPathFor(path, when), stamped + "-2");
  // A leftover log under the next name takes that name too.
  WriteFile(stamped + "-2-wal", "x");
  EXPECT_EQ(Store::CorruptPathFor(path, when), stamped + "-3");
}

// --- files out of reach ----------------------------------------------------------------------

TEST(StoreTest, AStoreThatCannotBeMadeFallsBackToMemoryAndKeepsWorking) {
  TempDir dir;
  WriteFile(dir.File("plain-file"), "in the way");
  fs::create_directory(dir.File("a-folder"));
  struct Case {
    const char* Name;
    std::string Path;
  };
  // These obstacles hold for any user. Missing write permission would not stop a test that runs as
  // root.
  const std::vector<Case> cases = {
      {"parent is a file", dir.File("plain-file/prefs.db")},
      {"path is a folder", dir.File("a-folder")},
      {"empty path", ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.Name);
    QuietStore store;
    EXPECT_FALSE(store.Prefs.Open(item.Path));
    EXPECT_FALSE(store.Prefs.IsPersistent());
    EXPECT_EQ(store.Prefs.Path(), ":memory:");
    ASSERT_EQ(store.Problems.size(), 1u);
    EXPECT_NE(store.Problems[0].find("memory"), std::string::npos) << store.Problems[0];

    store.Prefs.SetInt("Total_Coin", 50);
    store.Prefs.SetString("AdsEnabled", "Yes");
    EXPECT_EQ(store.Prefs.GetInt("Total_Coin"), 50);
    EXPECT_EQ(store.Prefs.GetString("AdsEnabled"), "Yes");
    // Still the one report from Open: working in memory afterwards raises no further problems.
    EXPECT_EQ(store.Problems.size(), 1u);
  }
  // Nothing out of reach was moved or replaced.
  EXPECT_EQ(ReadFile(dir.File("plain-file")), "in the way");
  EXPECT_TRUE(fs::is_directory(dir.File("a-folder")));
  // Just the two obstacles made above, so no aside file or stray database was left in the folder.
  EXPECT_EQ(dir.Names().size(), 2u);
}

// --- default location ------------------------------------------------------------------------

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // Copied into a string, because setenv and unsetenv below may invalidate the pointer getenv
      // returned.
      old_ = old;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty optional means the variable was not set at all, which differs from set but empty,
    // so the earlier state comes back exactly.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Just the pointer is kept, so the name must outlive the object. The test passes literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(StoreTest, DefaultPathFollowsXdgDataHomeThenHome) {
  TempDir dir;
  const std::string xdg = dir.File("xdg");
  const std::string home = dir.File("home");
  struct Case {
    const char* Name;
    std::optional<std::string> Xdg;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"xdg set", xdg, xdg + "/skidline/prefs.db"},
      {"xdg unset", std::nullopt, home + "/.local/share/skidline/prefs.db"},
      {"xdg empty", std::string(), home + "/.local/share/skidline/prefs.db"},
      {"xdg relative", std::string("relative/data"), home + "/.local/share/skidline/prefs.db"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.Name);
    // Both objects end with the loop body, so one case does not leak its variables into the next.
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv xdgEnv("XDG_DATA_HOME", item.Xdg ? item.Xdg->c_str() : nullptr);
    EXPECT_EQ(Store::DefaultPath(), item.Expected);
    // The test itself creates neither the xdg nor the home folder, so DefaultPath must make the
    // directories as well as name them.
    EXPECT_TRUE(fs::is_directory(fs::path(item.Expected).parent_path()));
  }
}

// --- crash safety ----------------------------------------------------------------------------

// Runs a child that writes "k<i>" = i from `first` on, reporting each i once SetInt returned,
// kills it with SIGKILL after at least `killAfter` reports, and returns every reported i.
std::vector<int32_t> WriteUntilKilled(const std::string& path, int32_t first, int killAfter) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return {};
  }
  if (child == 0) {
    close(fds[0]);
    bool failed = false;
    Store store;
    store.SetProblemSink([&failed](const std::string&) { failed = true; });
    if (!store.Open(path) || failed) {
      // _exit skips the exit handlers and the buffered output that fork copied from the test
      // program. The codes 2, 3 and 4 tell opening, storing and reporting apart.
      _exit(2);
    }
    // Bounded so that a parent that never kills still gets an end.
    for (int32_t i = first; i < first + 1000000; ++i) {
      store.SetInt("k" + std::to_string(i), i);
      if (failed) {
        _exit(3);
      }
      // The number is sent only after SetInt returned without a problem, so whatever the parent
      // reads is a write the store claimed to have finished.
      if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
        _exit(4);
      }
    }
    _exit(0);
  }

  // The parent must give up its own write end. While it held one, reading would not reach the end
  // of the pipe after the child's death.
  close(fds[1]);
  std::vector<int32_t> reported;
  // A read may end in the middle of a number. The leftover bytes wait here until the next read
  // completes it.
  std::string pending;
  const auto readSome = [&](int timeoutMs) {
    pollfd waitFor{fds[0], POLLIN, 0};
    if (poll(&waitFor, 1, timeoutMs) <= 0) {
      return false;
    }
    char buffer[4096];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    pending.append(buffer, static_cast<size_t>(got));
    while (pending.size() >= sizeof(int32_t)) {
      int32_t value;
      std::memcpy(&value, pending.data(), sizeof value);
      reported.push_back(value);
      pending.erase(0, sizeof value);
    }
    return true;
  };

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Ends at enough reports, at the deadline, or when a second passes with nothing to read. The
  // count is checked further down, so a slow or dead child shows as a failure and not as a hang.
  while (static_cast<int>(reported.size()) < killAfter && std::chrono::steady_clock::now() < deadline &&
         readSome(1000)) {
  }
  kill(child, SIGKILL);
  // Reports still in the pipe were made before the kill: they count as well.
  while (readSome(5000)) {
  }
  close(fds[0]);
  int status = 0;
  // Waits until the child is really gone, so its file locks are released before the caller opens
  // the same file again.
  waitpid(child, &status, 0);
  // If the child had ended by itself, no write would have been interrupted and the test would
  // prove nothing.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer ended by itself with status " << status;
  EXPECT_GE(static_cast<int>(reported.size()), killAfter);
  return reported;
}

TEST(StoreTest, EveryWriteThatReturnedSurvivesASigkillOfTheWriter) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  std::vector<int32_t> reported;
  // Several kills in a row: each child also recovers the log the previous one left.
  for (int32_t round = 0; round < 3; ++round) {
    // The factor matches the child's limit of 1000000 numbers, so the rounds start at 0, 1000000
    // and 2000000 and share no key.
    const std::vector<int32_t> more = WriteUntilKilled(path, round * 1000000, 300);
    reported.insert(reported.end(), more.begin(), more.end());
  }

  EXPECT_EQ(RawDb(path).Column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  QuietStore store;
  ASSERT_TRUE(store.Prefs.Open(path));
  EXPECT_TRUE(store.Problems.empty()) << store.Problems.front();
  int missing = 0;
  for (int32_t value : reported) {
    // The reported numbers start at 0, so the default -1 always shows a lost key. A write cut off
    // before its report is not checked, as nothing was promised for it.
    if (store.Prefs.GetInt("k" + std::to_string(value), -1) != value) {
      ++missing;
    }
  }
  EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported writes";
  // A log left by a killed writer is normal recovery and must not be taken for damage.
  for (const std::string& name : dir.Names()) {
    EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace sk
