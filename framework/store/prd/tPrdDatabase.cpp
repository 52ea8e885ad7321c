#include "framework/store/prd/tPrdDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/os/codePage.h"
#include "framework/os/registry.h"
#include "framework/store/prdExports.h"

namespace nPRD {
namespace {
std::mutex gLock;  // guards gDatabases, gInitialized and every reference count change
std::vector<tPrdDatabase*> gDatabases;    // every open database
std::vector<tPrdDatabase*> gInitialized;  // one entry per initialize not given back yet
// What is still open when the store's library unloads (an initialize never given back, a store
// never released) is closed with it.
struct tCloseAtUnload {
  ~tCloseAtUnload() { tPrdDatabase::closeAll(); }
} gCloseAtUnload;

constexpr const char* kSchema =
    "PRAGMA foreign_keys = ON;"
    "CREATE TABLE IF NOT EXISTS objects (guid BLOB PRIMARY KEY, kind BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS u32Properties (object BLOB NOT NULL REFERENCES objects(guid) ON DELETE CASCADE,"
    " id INTEGER NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (object, id));"
    "CREATE TABLE IF NOT EXISTS textProperties (object BLOB NOT NULL REFERENCES objects(guid) ON DELETE CASCADE,"
    " id INTEGER NOT NULL, value BLOB NOT NULL, PRIMARY KEY (object, id));"
    "CREATE TABLE IF NOT EXISTS relations (object BLOB NOT NULL REFERENCES objects(guid) ON DELETE CASCADE,"
    " id INTEGER NOT NULL, related BLOB NOT NULL REFERENCES objects(guid) ON DELETE CASCADE);"
    "CREATE INDEX IF NOT EXISTS relationsByObject ON relations (object, id);"
    "CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO counters VALUES ('changes', 0);";

void toBlob(const nQVORB100::tGUID& g, u8 out[16]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<u8>(g.data1 >> (8 * i));
  out[4] = static_cast<u8>(g.data2);
  out[5] = static_cast<u8>(g.data2 >> 8);
  out[6] = static_cast<u8>(g.data3);
  out[7] = static_cast<u8>(g.data3 >> 8);
  std::memcpy(out + 8, g.data4, 8);
}

nQVORB100::tGUID fromBlob(const u8* b) {
  nQVORB100::tGUID g;
  g.data1 = static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
            static_cast<u32>(b[3]) << 24;
  g.data2 = static_cast<u16>(b[4] | b[5] << 8);
  g.data3 = static_cast<u16>(b[6] | b[7] << 8);
  std::memcpy(g.data4, b + 8, 8);
  return g;
}

// The database file named in the registry (UTF-8), or ":memory:". The value is outside input: it is
// read into a buffer of its reported size and used only when it is a string that ends in the buffer.
std::string databasePath() {
  std::string path = ":memory:";
  nQVOS::tRegKey key = 0;
  if (nQVOS::regOpenKeyEx(nQVOS::kHKeyLocalMachine, kRegistryKey, 0, nQVOS::kKeyQueryValue, &key) != 0) return path;
  u32 type = 0, size = 0;
  if (nQVOS::regQueryValueExW(key, kDatabasePathValue, &type, nullptr, &size) == 0 && type == nQVOS::kRegSz &&
      size >= 2) {
    std::u16string wide(size / 2 + 1, u'\0');
    u32 got = size;
    if (nQVOS::regQueryValueExW(key, kDatabasePathValue, &type, reinterpret_cast<u8*>(wide.data()), &got) == 0 &&
        got <= size) {
      wide.resize(got / 2);
      wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
      const i32 n = nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, wide.c_str(), -1, nullptr, 0);
      if (!wide.empty() && n > 1) {
        std::string narrow(static_cast<std::size_t>(n), '\0');
        nQVOS::wideCharToMultiByte(nQVOS::kCodePageDefault, 0, wide.c_str(), -1, narrow.data(), n);
        narrow.resize(static_cast<std::size_t>(n - 1));
        path = narrow;
      }
    }
  }
  nQVOS::regCloseKey(key);
  return path;
}

bool isMemory(const std::string& name) { return name.rfind(":memory:", 0) == 0; }

// The database file, private to its user: made 0600 before SQLite opens it (its journals take the
// mode of the database), or narrowed to 0600 when it is there already. Only a regular file is taken
// and the file itself is never a link; the directory it is in may be reached through links (it is
// the user's choice). `opened` is the path with that directory resolved, which SQLite opens refusing
// any link, so a link planted at the file's name after this check is refused too.
bool prepareDatabaseFile(const std::string& path, std::string& opened) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char* resolved = ::realpath(directory.c_str(), nullptr);
  if (!resolved) return false;
  opened = std::string(resolved) + (std::strcmp(resolved, "/") == 0 ? "" : "/") +
           path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::free(resolved);
  const int fd = ::open(opened.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ((st.st_mode & 077) == 0 || ::fchmod(fd, st.st_mode & 0600) == 0);
  ::close(fd);
  return ok;
}

// The log mode and its syncing (see the header): what survives a kill rests on them, so a database
// that does not take them is refused.
bool setFileModes(sqlite3* db) {
  bool logged = false;
  const auto mode = [](void* logged, int, char** values, char**) {
    *static_cast<bool*>(logged) = values[0] && std::strcmp(values[0], "wal") == 0;
    return 0;
  };
  return sqlite3_exec(db, "PRAGMA journal_mode = WAL", mode, &logged, nullptr) == SQLITE_OK && logged &&
         sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK;
}
}  // namespace

tPrdDatabase::~tPrdDatabase() {
  for (tCached& c : cache_) {
    sqlite3_finalize(c.statement);
    std::free(c.sql);
  }
  sqlite3_close(db_);
}

tPrdDatabase* tPrdDatabase::open(const std::string& name, HRESULT& hr) {
  std::string file = ":memory:";
  if (!isMemory(name) && !prepareDatabaseFile(name, file)) {
    hr = kE_DATABASE;
    return nullptr;
  }
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(file.c_str(), &handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK ||
      sqlite3_busy_timeout(handle, 5000) != SQLITE_OK ||
      (!isMemory(name) && !setFileModes(handle)) ||
      sqlite3_exec(handle, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    hr = kE_DATABASE;
    return nullptr;
  }
  tPrdDatabase* db = new (std::nothrow) tPrdDatabase(handle, name);
  if (!db) {
    sqlite3_close(handle);
    hr = kE_OUTOFMEMORY;
  }
  return db;
}

tPrdDatabase* tPrdDatabase::acquire(HRESULT& hr) {
  std::lock_guard<std::mutex> g(gLock);
  const std::string name = databasePath();
  tPrdDatabase* db = nullptr;
  for (tPrdDatabase* open : gDatabases)
    if (open->name_ == name) db = open;
  if (!db) {
    db = open(name, hr);
    if (!db) return nullptr;
    gDatabases.push_back(db);
  }
  db->refs_.fetch_add(1);
  hr = kS_OK;
  return db;
}

void tPrdDatabase::release() {
  std::lock_guard<std::mutex> g(gLock);
  if (refs_.fetch_sub(1) != 1) return;
  std::erase(gDatabases, this);
  delete this;
}

HRESULT tPrdDatabase::initialize() {
  HRESULT hr;
  tPrdDatabase* db = acquire(hr);
  if (!db) return hr;
  std::lock_guard<std::mutex> g(gLock);
  gInitialized.push_back(db);
  return kS_OK;
}

void tPrdDatabase::closeAll() {
  std::lock_guard<std::mutex> g(gLock);
  for (tPrdDatabase* db : gDatabases) delete db;
  gDatabases.clear();
  gInitialized.clear();
}

HRESULT tPrdDatabase::finalize() {
  tPrdDatabase* db;
  {
    std::lock_guard<std::mutex> g(gLock);
    if (gInitialized.empty()) return kS_FALSE;
    db = gInitialized.back();
    gInitialized.pop_back();
  }
  db->release();
  return kS_OK;
}

HRESULT tPrdDatabase::beginTransaction() {
  lock_.lock();
  const HRESULT hr = exec(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested", {});
  if (failed(hr)) {
    lock_.unlock();
    return hr;
  }
  ++depth_;
  return kS_OK;
}

HRESULT tPrdDatabase::endTransaction(bool keep) {
  if (depth_ == 0) return kE_FAIL;
  HRESULT hr = kS_OK;
  if (sqlite3_get_autocommit(db_)) {
    // A failed statement took the whole transaction back already.
    hr = keep ? kE_DATABASE : kS_OK;
  } else if (depth_ == 1) {
    hr = exec(keep ? "COMMIT" : "ROLLBACK", {});
    if (failed(hr) && !sqlite3_get_autocommit(db_)) exec("ROLLBACK", {});
  } else {
    if (!keep) hr = exec("ROLLBACK TO nested", {});
    const HRESULT released = exec("RELEASE nested", {});
    if (succeeded(hr)) hr = released;
  }
  --depth_;
  lock_.unlock();
  return hr;
}

bool tPrdDatabase::prepare(const char* sql, std::initializer_list<tParam> params, tStatement& st) {
  tCached* free = nullptr;
  for (tCached& c : cache_) {
    if (!c.sql) {
      if (!free) free = &c;
    } else if (!c.busy && std::strcmp(c.sql, sql) == 0) {
      st = {c.statement, &c};
      break;
    }
  }
  if (!st.slot) {
    if (sqlite3_prepare_v2(db_, sql, -1, &st.statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st.statement);
      st.statement = nullptr;
      return false;
    }
    char* text = free ? ::strdup(sql) : nullptr;
    if (text) {
      *free = {text, st.statement, false};
      st.slot = free;
    }
  }
  if (st.slot) st.slot->busy = true;
  int index = 1;
  for (const tParam& p : params) {
    int rc;
    if (p.kind == 'g') {
      u8 blob[16];
      toBlob(p.guid, blob);
      rc = sqlite3_bind_blob(st.statement, index, blob, 16, SQLITE_TRANSIENT);
    } else if (p.kind == 't') {
      const std::size_t n = std::char_traits<char16_t>::length(p.text);
      rc = sqlite3_bind_blob(st.statement, index, p.text, static_cast<int>(n * 2), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_int64(st.statement, index, p.integer);
    }
    if (rc != SQLITE_OK) {
      finishStatement(st, rc);
      return false;
    }
    ++index;
  }
  return true;
}

int tPrdDatabase::stepStatement(const tStatement& st) { return sqlite3_step(st.statement); }

HRESULT tPrdDatabase::finishStatement(tStatement& st, int rc) {
  if (st.slot) {
    sqlite3_reset(st.statement);
    sqlite3_clear_bindings(st.statement);
    st.slot->busy = false;
  } else {
    sqlite3_finalize(st.statement);
  }
  return rc == SQLITE_DONE ? kS_OK : kE_DATABASE;
}

i64 tPrdDatabase::tRow::integer(int column) const { return sqlite3_column_int64(statement, column); }

nQVORB100::tGUID tPrdDatabase::tRow::guid(int column) const {
  const void* b = sqlite3_column_blob(statement, column);
  if (!b || sqlite3_column_bytes(statement, column) != 16) return {};
  return fromBlob(static_cast<const u8*>(b));
}

std::u16string tPrdDatabase::tRow::text(int column) const {
  const void* b = sqlite3_column_blob(statement, column);
  const int n = sqlite3_column_bytes(statement, column) / 2;
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  if (b && n) std::memcpy(out.data(), b, static_cast<std::size_t>(n) * 2);
  return out;
}

HRESULT tPrdDatabase::objectExists(const nQVORB100::tGUID& guid) {
  bool found = false;
  const HRESULT hr = exec("SELECT 1 FROM objects WHERE guid = ?", {tPrdDatabase::guid(guid)},
                          [&](const tRow&) { found = true; });
  if (failed(hr)) return hr;
  return found ? kS_OK : kE_NOTFOUND;
}

nQVORB100::tGUID tPrdDatabase::generateGUID() {
  u8 b[16];
  sqlite3_randomness(16, b);
  b[7] = static_cast<u8>((b[7] & 0x0F) | 0x40);  // version 4 (data3's high nibble)
  b[8] = static_cast<u8>((b[8] & 0x3F) | 0x80);
  return fromBlob(b);
}
}  // namespace nPRD
