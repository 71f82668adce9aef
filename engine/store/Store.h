#pragma once
// The persistent key-value store: everything the player's progress keeps between runs.
//
// Each key holds either a signed 32-bit integer or a text. Values live in one SQLite file
// (write-ahead log, synchronous=FULL), one row per key; every Set is its own committed
// transaction and is durable on disk before it returns. Reads are served from an in-memory
// copy that every Set updates first, so a value written is read back at once, even when the
// disk refused it.
//
// Problems (a damaged file moved aside, a file that cannot be opened, a write the disk
// refused) never stop the game: they are sent to the problem sink, which writes to stderr
// until the engine routes it into its log, and the last one is kept in LastProblem().
//
// Main thread only; no locks. One Store per file in a process; other programs (tools) may
// read the file at the same time and see every committed value.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sk {

class Store {
 public:
  enum class ValueKind { Int, Text };

  // One key as listed by All(); only the field of its kind is meaningful.
  struct Entry {
    std::string Key;
    ValueKind Kind = ValueKind::Int;
    int32_t IntValue = 0;
    std::string TextValue;
  };

  // Receives one line of text per problem.
  using ProblemSink = std::function<void(const std::string&)>;

  // The player's store, shared by every scene: the one engine service for saved data.
  // It keeps values in memory until the game (or a test) opens a file with Open.
  static Store& Default();

  // Until Open succeeds the store keeps values in memory only.
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the store at a file path (parent folders are created) or ":memory:" for a store
  // that keeps nothing. Values held before are dropped. A file that is not a sound store of
  // ours (not SQLite, damaged, foreign table layout) is renamed to CorruptPathFor(path, now)
  // together with its -wal/-shm/-journal companions, reported, and a fresh empty store is
  // made at the path. A file that cannot be reached (missing permissions, a folder in the
  // way, locked by another program) is left untouched. Returns true when values will reach
  // the requested medium; false when the store fell back to memory for this run, which is
  // reported and leaves every operation working.
  bool Open(const std::string& path);

  // $XDG_DATA_HOME/skidline/prefs.db, or $HOME/.local/share/skidline/prefs.db when
  // XDG_DATA_HOME is unset, empty or relative (the XDG rule); the home folder comes from the
  // password database when HOME is unset too, and ":memory:" when there is none at all.
  // Missing folders are created; a failure to create them shows up when Open reports.
  static std::string DefaultPath();

  // Writing a key replaces its previous value, whatever kind that was.
  void SetInt(const std::string& key, int32_t value);
  void SetString(const std::string& key, const std::string& value);

  // A missing key, or a key that holds a text, reads as defaultValue.
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  // A missing key, or a key that holds an integer, reads as the empty text.
  std::string GetString(const std::string& key) const;

  // For tools and reports only: the game itself never asks.
  bool HasKey(const std::string& key) const;
  // Every key, in byte order of the keys.
  std::vector<Entry> All() const;

  // True when values reach a file; false for ":memory:", before Open and after a fallback.
  bool IsPersistent() const { return persistent_; }
  // The file in use, or ":memory:".
  const std::string& Path() const { return path_; }

  // Problem reporting. An empty sink silences reports; LastProblem() is kept regardless.
  void SetProblemSink(ProblemSink sink);
  const std::string& LastProblem() const { return lastProblem_; }

  // Where Open moves a bad file found at `path` at time `when`:
  // "<path>.corrupt-YYYYMMDD-HHMMSS" in local time, with "-2", "-3", ... appended when that
  // name (or one of its companion files) already exists.
  static std::string CorruptPathFor(const std::string& path, std::time_t when);

 private:
  struct Value {
    ValueKind Kind = ValueKind::Int;
    int32_t IntValue = 0;
    std::string TextValue;
  };

  enum class Outcome { Ok, BadContent, Unreachable };
  struct Attempt {
    Outcome Result = Outcome::Ok;
    std::string Why;
  };

  Attempt Connect(const std::string& path);
  Attempt Configure();
  Attempt CheckLayout();
  Attempt LoadAll();
  void ConnectMemory();
  void Close();
  bool MoveAside(const std::string& path, std::string& asidePath, std::string& why);
  // Binds the key and runs an upsert whose value was bound with result `valueBound`.
  void WriteRow(sqlite3_stmt* statement, const std::string& key, int valueBound);
  void Report(const std::string& problem);

  sqlite3* db_ = nullptr;
  // Upserts, prepared once per connection.
  sqlite3_stmt* setInt_ = nullptr;
  sqlite3_stmt* setText_ = nullptr;

  std::map<std::string, Value, std::less<>> values_;
  std::string path_ = ":memory:";
  bool persistent_ = false;

  ProblemSink sink_;
  std::string lastProblem_;
};

}  // namespace sk
