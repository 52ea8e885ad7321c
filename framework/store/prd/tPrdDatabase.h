#pragma once
// The store's database: one SQLite connection per process, shared by every store and object handed
// out and closed when the last of them and the last initialize are gone.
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
  // The open database, opening it when none is (the path from the registry); null on failure.
  static tPrdDatabase* acquire(HRESULT& hr);
  void addRef() { refs_.fetch_add(1); }
  void release();

  // initialize and finalize count separately from object references.
  static HRESULT initialize();
  static HRESULT finalize();

  std::recursive_mutex& lock() { return lock_; }

  // One statement with GUID and integer parameters bound in order ('g' GUID, 'i' integer,
  // 't' UTF-16 text); each result row goes to `row`. kS_OK, or kE_DATABASE.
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
    sqlite3_stmt* st = nullptr;
    if (!prepare(sql, params, st)) return kE_DATABASE;
    int rc;
    while ((rc = stepStatement(st)) == 100 /* SQLITE_ROW */) row(tRow{st});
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
  explicit tPrdDatabase(sqlite3* db) : db_(db) {}
  ~tPrdDatabase();
  bool prepare(const char* sql, std::initializer_list<tParam> params, sqlite3_stmt*& st);
  static int stepStatement(sqlite3_stmt* st);
  static HRESULT finishStatement(sqlite3_stmt* st, int rc);

  sqlite3* db_;
  std::recursive_mutex lock_;
  std::atomic<u32> refs_{0};
};
}  // namespace nPRD
