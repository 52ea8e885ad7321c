#pragma once
// A database of the store: one SQLite connection per database name, shared by every store and
// object opened on that name and closed when the last of them and the last initialize are gone.
// The name is the registry's when the store is opened: a file, or ":memory:" followed by any text
// for a database in memory (each such name its own).
//
// A file database runs in write-ahead-log mode at synchronous=NORMAL. A committed transaction
// survives a killed process (it is in the log, which the next open replays), and the file always
// opens after one. A power loss or an operating-system crash keeps the file consistent but may take
// the transactions committed since the log was last synced (at its last checkpoint) with it.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "framework/store/IprdStorage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nPRD {
class tPrdDatabase {
 public:
  // The database the registry names, opened when it is not open yet; null on failure.
  static tPrdDatabase* acquire(HRESULT& hr);
  void addRef() { refs_.fetch_add(1); }
  void release();

  // initialize and finalize count separately from object references: initialize holds the
  // database the registry names, finalize gives back the latest initialize still held.
  static HRESULT initialize();
  static HRESULT finalize();
  // Closes every database still open; the store's library calls it as it unloads.
  static void closeAll();

  std::recursive_mutex& lock() { return lock_; }

  // A transaction of this thread: the lock is held from begin to end, and end keeps or undoes every
  // change made in between. Transactions nest (an inner one undone undoes only its own changes).
  HRESULT beginTransaction();
  HRESULT endTransaction(bool keep);

  // One statement with GUID and integer parameters bound in order ('g' GUID, 'i' integer,
  // 't' UTF-16 text); each result row goes to `row`. kS_OK, or kE_DATABASE. Each text of `sql` is
  // compiled once per connection and its statement reused.
  struct tParam {
    char kind;
    nQVORB100::tGUID guid;
    i64 integer;
    const char16_t* text;
  };
  struct tRow {
    sqlite3_stmt* statement;
    i64 integer(int column) const;
    nQVORB100::tGUID guid(int column) const;
    std::u16string text(int column) const;
  };
  template <class F>
  HRESULT exec(const char* sql, std::initializer_list<tParam> params, F&& row) {
    tStatement st;
    if (!prepare(sql, params, st)) return kE_DATABASE;
    int rc;
    while ((rc = stepStatement(st)) == 100 /* SQLITE_ROW */) row(tRow{st.statement});
    return finishStatement(st, rc);
  }
  HRESULT exec(const char* sql, std::initializer_list<tParam> params) {
    return exec(sql, params, [](const tRow&) {});
  }
  // Whether the object exists; kE_NOTFOUND or kE_DATABASE otherwise.
  HRESULT objectExists(const nQVORB100::tGUID& guid);
  nQVORB100::tGUID generateGUID();

  static tParam guid(const nQVORB100::tGUID& g) { return {'g', g, 0, nullptr}; }
  static tParam integer(i64 v) { return {'i', {}, v, nullptr}; }
  static tParam text(const char16_t* t) { return {'t', {}, 0, t}; }

 private:
  // A statement in use: from the cache (`slot`), or compiled for this use alone (slot null) when
  // the cache is full or its statement is in use by an outer call.
  struct tCached {
    char* sql = nullptr;  // a copy of the text (malloc)
    sqlite3_stmt* statement = nullptr;
    bool busy = false;
  };
  struct tStatement {
    sqlite3_stmt* statement = nullptr;
    tCached* slot = nullptr;
  };
  static constexpr u32 kCacheSize = 48;

  tPrdDatabase(sqlite3* db, std::string name) : db_(db), name_(std::move(name)) {}
  ~tPrdDatabase();
  static tPrdDatabase* open(const std::string& name, HRESULT& hr);
  bool prepare(const char* sql, std::initializer_list<tParam> params, tStatement& st);
  static int stepStatement(const tStatement& st);
  static HRESULT finishStatement(tStatement& st, int rc);

  sqlite3* db_;
  std::string name_;
  std::recursive_mutex lock_;
  std::atomic<u32> refs_{0};
  tCached cache_[kCacheSize];
  u32 depth_ = 0;  // transactions open
};
}  // namespace nPRD
