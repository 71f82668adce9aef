/*
 * Keeps integer and text preferences under string keys in a SQLite table, with a copy in values_
 * that answers the reads. Open goes through Connect, which runs Configure and then LoadAll, so the
 * cache is filled from the file before use. A setter updates the cache first and then writes one
 * row through a prepared statement, or stops at the cache when there is no statement. Database
 * failures come back as an Attempt that tells a file out of reach from one with bad content; Open
 * falls back to memory for the first and moves the file aside for the second.
 */
#include "engine/store/Store.h"

#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <system_error>
#include <vector>

namespace sk {

// Built on the first call and shared by later ones. The constructor only sets the problem sink, so
// Open has to be called before values can reach a file.
Store& Store::Default() {
  static Store store;
  return store;
}

namespace fs = std::filesystem;

namespace {

constexpr const char* MemoryPath = ":memory:";

// The files SQLite keeps beside a database; they belong to it and travel with it.
constexpr std::array<const char*, 4> FileSuffixes = {"", "-wal", "-shm", "-journal"};

// One row per key. `kind` says which of the two value columns holds the value.
constexpr const char* CreateTableSql =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'text')),"
    " int_value INTEGER,"
    " text_value TEXT"
    ") WITHOUT ROWID";

// Both upserts clear the column of the other kind, so a key that turns from text to integer leaves
// no old text behind. ?1 is the key in both, which WriteRow relies on.
constexpr const char* SetIntSql =
    "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, 'int', ?2, NULL)"
    " ON CONFLICT (key) DO UPDATE SET kind = 'int', int_value = excluded.int_value,"
    " text_value = NULL";

constexpr const char* SetTextSql =
    "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, 'text', NULL, ?2)"
    " ON CONFLICT (key) DO UPDATE SET kind = 'text', int_value = NULL,"
    " text_value = excluded.text_value";

// LoadAll reads these columns by position, 0 to 3, so the order here and the indexes there must
// change together.
constexpr const char* SelectAllSql = "SELECT key, kind, int_value, text_value FROM prefs";

// Codes that say the bytes of the file are wrong, as opposed to the file being out of reach.
bool IsContentFault(int code) {
  // Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, or 256 +
  // 11, and the mask gives back 11, SQLITE_CORRUPT.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  // Asked for before the size, because this call may convert the value to UTF-8 and
  // sqlite3_column_bytes then counts the converted bytes. Going by size keeps zero bytes inside a
  // value.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// Finalizes a statement when it goes out of scope.
struct StatementGuard {
  sqlite3_stmt* Statement = nullptr;
  ~StatementGuard() { sqlite3_finalize(Statement); }
};

std::string PasswordHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry; then only found, left null, tells.
  // pw_dir points into buffer, and the returned string copies it before buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

// Companions count as well, because MoveAside renames them onto these names and a rename replaces
// what is there.
bool AnyFileExists(const std::string& base) {
  for (const char* suffix : FileSuffixes) {
    std::error_code ec;
    // symlink_status: a dangling link still occupies the name.
    if (fs::exists(fs::symlink_status(base + suffix, ec))) {
      return true;
    }
  }
  return false;
}

}  // namespace

Store::Store() {
  sink_ = [](const std::string& problem) { std::cerr << "[store] " << problem << '\n'; };
}

Store::~Store() { Close(); }

// Returns true only when the store asked for is in use: the file at path, or memory if path names
// it. After false the store still works, but its values end with the run. Each call closes the old
// connection and drops the cached values first.
bool Store::Open(const std::string& path) {
  Close();
  values_.clear();
  path_ = MemoryPath;
  persistent_ = false;

  if (path == MemoryPath) {
    ConnectMemory();
    return true;
  }
  if (path.empty()) {
    Report("no store path was given; values are kept in memory only for this run");
    ConnectMemory();
    return false;
  }

  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      Report(
          fmt::format("cannot create the folder {0} for the store {1}: {2}; values are kept "
                      "in memory only for this run",
                      parent.string(), path, ec.message()));
      ConnectMemory();
      return false;
    }
  }

  const Attempt first = Connect(path);
  if (first.Result == Outcome::Ok) {
    path_ = path;
    persistent_ = true;
    return true;
  }
  // Such a file may be sound and only locked or read-only, so it is not renamed.
  if (first.Result == Outcome::Unreachable) {
    Report(
        fmt::format("cannot open the store {0}: {1}; the file is left as it is and values "
                    "are kept in memory only for this run",
                    path, first.Why));
    ConnectMemory();
    return false;
  }

  // Only bad content gets this far. Connect has closed the database by now, so this store holds no
  // connection to the files being renamed.
  std::string asidePath;
  std::string whyNot;
  if (!MoveAside(path, asidePath, whyNot)) {
    Report(
        fmt::format("the store {0} is damaged ({1}) and cannot be moved aside: {2}; the file "
                    "is left as it is and values are kept in memory only for this run",
                    path, first.Why, whyNot));
    ConnectMemory();
    return false;
  }
  Report(
      fmt::format("the store {0} is damaged ({1}); it was moved to {2} and an empty store "
                  "was started in its place",
                  path, first.Why, asidePath));

  // The path is free now, so SQLite creates a new file there. A second failure of either kind ends
  // in memory, without another move.
  const Attempt fresh = Connect(path);
  if (fresh.Result == Outcome::Ok) {
    path_ = path;
    persistent_ = true;
    return true;
  }
  Report(
      fmt::format("cannot create a fresh store at {0}: {1}; values are kept in memory only "
                  "for this run",
                  path, fresh.Why));
  ConnectMemory();
  return false;
}

// An absolute XDG_DATA_HOME wins, then HOME, then the password entry: HOME=/home/u gives the base
// /home/u/.local/share. With no home at all the result is ":memory:", which Open takes as a plain
// request for memory and does not report.
std::string Store::DefaultPath() {
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* homeVariable = std::getenv("HOME");
    const std::string home = homeVariable && *homeVariable ? homeVariable : PasswordHome();
    if (home.empty()) {
      return MemoryPath;
    }
    base = fs::path(home) / ".local" / "share";
  }
  const fs::path folder = base / "skidline";
  std::error_code ec;
  // ec is not looked at here: Open creates the parent folder again and reports a failure that
  // persists.
  fs::create_directories(folder, ec);
  return (folder / "prefs.db").string();
}

void Store::SetInt(const std::string& key, int32_t value) {
  // The cached value stays even if the write fails, so reads in this run see it.
  Value& cached = values_[key];
  cached.Kind = ValueKind::Int;
  cached.IntValue = value;
  cached.TextValue.clear();
  if (!setInt_) {
    return;
  }
  WriteRow(setInt_, key, sqlite3_bind_int(setInt_, 2, value));
}

void Store::SetString(const std::string& key, const std::string& value) {
  Value& cached = values_[key];
  cached.Kind = ValueKind::Text;
  cached.IntValue = 0;
  cached.TextValue = value;
  if (!setText_) {
    return;
  }
  // SQLITE_STATIC makes SQLite keep the pointer without copying. That works because WriteRow steps
  // and clears the bindings before it returns, while value is still alive.
  WriteRow(setText_, key, sqlite3_bind_text64(setText_, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8));
}

int32_t Store::GetInt(const std::string& key, int32_t defaultValue) const {
  const auto found = values_.find(key);
  // Kinds are not converted: "12" saved with SetString gives defaultValue here.
  if (found == values_.end() || found->second.Kind != ValueKind::Int) {
    return defaultValue;
  }
  return found->second.IntValue;
}

// An empty result can mean a missing key, an integer or a stored empty text; HasKey tells the
// first from the others.
std::string Store::GetString(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.Kind != ValueKind::Text) {
    return {};
  }
  return found->second.TextValue;
}

bool Store::HasKey(const std::string& key) const { return values_.find(key) != values_.end(); }

std::vector<Store::Entry> Store::All() const {
  std::vector<Entry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    entries.push_back(Entry{key, value.Kind, value.IntValue, value.TextValue});
  }
  return entries;
}

void Store::SetProblemSink(ProblemSink sink) { sink_ = std::move(sink); }

std::string Store::CorruptPathFor(const std::string& path, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = fmt::format("{0}.corrupt-{1}", path, stamp);
  if (!AnyFileExists(base)) {
    return base;
  }
  // The stamp has a resolution of one second, so a second damaged file within it gets the ending
  // -2, the next -3, and so on.
  for (int counter = 2;; ++counter) {
    const std::string candidate = fmt::format("{0}-{1}", base, counter);
    if (!AnyFileExists(candidate)) {
      return candidate;
    }
  }
}

// On success db_, both write statements and values_ are ready. On failure Close has run, so the
// caller can connect again at once.
Store::Attempt Store::Connect(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A missing file passes, since SQLite creates it below; a folder or a device is turned down
  // before SQLite opens it.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return {Outcome::Unreachable, "it is not a regular file"};
  }

  const int opened = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Attempt attempt;
  if (opened != SQLITE_OK) {
    attempt = {IsContentFault(opened) ? Outcome::BadContent : Outcome::Unreachable,
               db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened)};
  } else {
    attempt = Configure();
    if (attempt.Result == Outcome::Ok) {
      attempt = LoadAll();
    }
  }
  if (attempt.Result != Outcome::Ok) {
    // A file we gave up on must not be written by a checkpoint on close: it is moved aside
    // as it was found, write-ahead log included.
    if (db_) {
      sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    Close();
  }
  return attempt;
}

Store::Attempt Store::Configure() {
  sqlite3_extended_result_codes(db_, 1);
  // Another program holding the write lock briefly (a tool) is waited for, not failed on.
  sqlite3_busy_timeout(db_, 1000);
  const bool isFile = *sqlite3_db_filename(db_, "main") != '\0';

  const auto failure = [this](int code, const char* step) {
    return Attempt{IsContentFault(code) ? Outcome::BadContent : Outcome::Unreachable,
                   fmt::format("{0}: {1}", step, sqlite3_errmsg(db_))};
  };

  // SQLite may open a write-protected file for reading only and still return SQLITE_OK. Asking
  // here makes that fail now and not at the first write.
  if (isFile && sqlite3_db_readonly(db_, "main") == 1) {
    return {Outcome::Unreachable, "the file is read-only"};
  }

  // Not stored in the file: every connection sets it. With it each commit is on the disk,
  // not merely in the log, before the write returns.
  int code = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    return failure(code, "reading the file");
  }

  // The check only reads, so a damaged file is never written to before it is moved aside.
  {
    StatementGuard check;
    code = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &check.Statement, nullptr);
    if (code != SQLITE_OK) {
      return failure(code, "integrity check");
    }
    std::vector<std::string> findings;
    while ((code = sqlite3_step(check.Statement)) == SQLITE_ROW) {
      findings.push_back(ColumnText(check.Statement, 0));
    }
    if (code != SQLITE_DONE) {
      return failure(code, "integrity check");
    }
    // A sound database answers with the single row "ok". Otherwise the rows describe problems, and
    // up to three go into the message.
    if (findings.size() != 1 || findings.front() != "ok") {
      std::string shown;
      for (size_t i = 0; i < findings.size() && i < 3; ++i) {
        shown += (i == 0 ? "" : "; ") + findings[i];
      }
      return {Outcome::BadContent, fmt::format("integrity check: {0}", shown.empty() ? "no answer" : shown)};
    }
  }

  // Still reading only: a file with tables but without ours is some other program's data.
  {
    // Has to come before the journal mode and CREATE TABLE, which can both write to the file.
    Attempt layout = CheckLayout();
    if (layout.Result != Outcome::Ok) {
      return layout;
    }
  }

  if (isFile) {
    StatementGuard mode;
    code = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &mode.Statement, nullptr);
    if (code == SQLITE_OK) {
      code = sqlite3_step(mode.Statement);
    }
    if (code != SQLITE_ROW) {
      return failure(code, "switching to the write-ahead log");
    }
    const std::string journal = ColumnText(mode.Statement, 0);
    if (journal != "wal") {
      // Still durable with synchronous=FULL, only slower; worth knowing, not worth failing.
      Report(
          fmt::format("the store {0} could not use a write-ahead log and runs in journal "
                      "mode \"{1}\"",
                      sqlite3_db_filename(db_, "main"), journal));
    }
  }

  code = sqlite3_exec(db_, CreateTableSql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    return failure(code, "creating the table");
  }

  // A table of the same name with other columns fails here: not a store of ours.
  const auto prepare = [this](const char* sql, sqlite3_stmt** statement) -> Attempt {
    // The flag tells SQLite that the statement will be kept for long: it is reset and reused for
    // each write until Close finalizes it.
    const int prepared = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (prepared == SQLITE_OK) {
      return {};
    }
    // Prepare reports an unknown table or column as plain SQLITE_ERROR, which IsContentFault does
    // not cover, so it is added here.
    return {(prepared & 0xff) == SQLITE_ERROR || IsContentFault(prepared) ? Outcome::BadContent : Outcome::Unreachable,
            fmt::format("unexpected table layout: {0}", sqlite3_errmsg(db_))};
  };
  Attempt prepared = prepare(SetIntSql, &setInt_);
  if (prepared.Result == Outcome::Ok) {
    prepared = prepare(SetTextSql, &setText_);
  }
  return prepared;
}

Store::Attempt Store::CheckLayout() {
  const auto failure = [this](int code) {
    return Attempt{IsContentFault(code) ? Outcome::BadContent : Outcome::Unreachable,
                   fmt::format("reading the table layout: {0}", sqlite3_errmsg(db_))};
  };
  StatementGuard tables;
  int code = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema", -1, &tables.Statement, nullptr);
  if (code != SQLITE_OK || (code = sqlite3_step(tables.Statement)) != SQLITE_ROW) {
    return failure(code);
  }
  if (sqlite3_column_int64(tables.Statement, 0) == 0) {
    return {};  // a new, empty file
  }

  StatementGuard columns;
  // A table that does not exist gives no rows, so all four names stay in missing and the message
  // names key. A table with only key and kind would be reported for int_value; extra columns are
  // let through.
  code = sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs')", -1, &columns.Statement, nullptr);
  if (code != SQLITE_OK) {
    return failure(code);
  }
  std::vector<std::string> missing = {"key", "kind", "int_value", "text_value"};
  while ((code = sqlite3_step(columns.Statement)) == SQLITE_ROW) {
    std::erase(missing, ColumnText(columns.Statement, 0));
  }
  if (code != SQLITE_DONE) {
    return failure(code);
  }
  if (!missing.empty()) {
    return {Outcome::BadContent, fmt::format("not a store of ours: no table prefs with a column {0}", missing[0])};
  }
  return {};
}

Store::Attempt Store::LoadAll() {
  StatementGuard select;
  int code = sqlite3_prepare_v2(db_, SelectAllSql, -1, &select.Statement, nullptr);
  if (code != SQLITE_OK) {
    return {(code & 0xff) == SQLITE_ERROR || IsContentFault(code) ? Outcome::BadContent : Outcome::Unreachable,
            fmt::format("unexpected table layout: {0}", sqlite3_errmsg(db_))};
  }
  int skipped = 0;
  std::string firstSkipped;
  while ((code = sqlite3_step(select.Statement)) == SQLITE_ROW) {
    std::string key = ColumnText(select.Statement, 0);
    const std::string kind = ColumnText(select.Statement, 1);
    Value value;
    bool readable = false;
    // SQLite can store a type other than the declared one, so the stored type is checked as well
    // as kind. Integers there have up to 64 bits: 2147483648 is one past the int32_t maximum and
    // is skipped, not cut down.
    if (kind == "int" && sqlite3_column_type(select.Statement, 2) == SQLITE_INTEGER) {
      const sqlite3_int64 number = sqlite3_column_int64(select.Statement, 2);
      if (number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max()) {
        value.Kind = ValueKind::Int;
        value.IntValue = static_cast<int32_t>(number);
        readable = true;
      }
    } else if (kind == "text" && sqlite3_column_type(select.Statement, 3) != SQLITE_NULL) {
      value.Kind = ValueKind::Text;
      value.TextValue = ColumnText(select.Statement, 3);
      readable = true;
    }
    if (readable) {
      values_[std::move(key)] = std::move(value);
    } else if (skipped++ == 0) {
      firstSkipped = std::move(key);
    }
  }
  if (code != SQLITE_DONE) {
    // Rows read before the error are dropped too, so the store that follows starts empty and not
    // with part of the old values.
    values_.clear();
    return {IsContentFault(code) ? Outcome::BadContent : Outcome::Unreachable,
            fmt::format("reading the values: {0}", sqlite3_errmsg(db_))};
  }
  if (skipped > 0) {
    // Rows some other program wrote that are neither a 32-bit integer nor a text: the keys
    // read as missing and the next Set replaces them.
    Report(
        fmt::format("the store {0} has {1} row(s) that are no integer or text entry "
                    "(first key \"{2}\"); they read as missing",
                    sqlite3_db_filename(db_, "main"), skipped, firstSkipped));
  }
  return {};
}

// Configure still runs, since it creates the table and prepares the statements the setters look
// for. LoadAll is not needed, as a new in-memory database has no rows.
void Store::ConnectMemory() {
  if (sqlite3_open_v2(MemoryPath, &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    const Attempt attempt = Configure();
    if (attempt.Result == Outcome::Ok) {
      return;
    }
    Report(fmt::format("cannot set up the in-memory store: {0}; values are kept without it", attempt.Why));
  }
  // Without any database the cache alone still serves every read and write of this run.
  Close();
}

// Statements go first, because sqlite3_close refuses a connection that still has unfinalized ones.
// With the pointers null a second call does nothing and later setters write to the cache only;
// values_ is left alone.
void Store::Close() {
  sqlite3_finalize(setInt_);
  sqlite3_finalize(setText_);
  setInt_ = nullptr;
  setText_ = nullptr;
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

bool Store::MoveAside(const std::string& path, std::string& asidePath, std::string& why) {
  asidePath = CorruptPathFor(path, std::time(nullptr));
  std::error_code ec;
  // The main file goes first, so a failure here means nothing has been moved yet.
  fs::rename(path, asidePath, ec);
  if (ec) {
    why = fmt::format("renaming it to {0} failed: {1}", asidePath, ec.message());
    return false;
  }
  // A log left beside the fresh store would be replayed into it, so the companions go too.
  for (const char* suffix : FileSuffixes) {
    const std::string companion = path + suffix;
    if (*suffix == '\0' || !fs::exists(fs::symlink_status(companion, ec))) {
      continue;
    }
    fs::rename(companion, asidePath + suffix, ec);
    if (ec) {
      why = fmt::format("renaming {0} failed: {1}", companion, ec.message());
      std::error_code back;
      fs::rename(asidePath, path, back);
      return false;
    }
  }
  return true;
}

// valueBound is the result of binding the value as parameter 2. If that failed, the key is not
// bound and the statement is not stepped, so no row is written.
void Store::WriteRow(sqlite3_stmt* statement, const std::string& key, int valueBound) {
  std::string failure;
  int code = valueBound;
  if (code == SQLITE_OK) {
    code = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  if (code != SQLITE_OK) {
    failure = sqlite3_errstr(code);
  } else if (sqlite3_step(statement) != SQLITE_DONE) {
    // Autocommit: the upsert was a transaction of its own, committed and synced by the step.
    failure = sqlite3_errmsg(db_);
  }
  // Comes after the error text has been copied, and runs after a failed step too, so the statement
  // is ready for the next write.
  sqlite3_reset(statement);
  // The bound texts point into the caller's strings, which may die after this call.
  sqlite3_clear_bindings(statement);
  if (!failure.empty()) {
    Report(
        fmt::format("could not save the key \"{0}\" to {1}: {2}; the value holds for this "
                    "run only",
                    key, path_, failure));
  }
}

// Each report replaces the one before, so lastProblem_ holds the newest only; it is kept even when
// the sink is empty.
void Store::Report(const std::string& problem) {
  lastProblem_ = problem;
  if (sink_) {
    sink_(problem);
  }
}

}  // namespace sk
