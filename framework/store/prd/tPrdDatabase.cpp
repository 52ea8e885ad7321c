#include "framework/store/prd/tPrdDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "framework/os/codePage.h"
#include "framework/os/registry.h"
#include "framework/store/prdExports.h"

namespace nPRD {
namespace {
std::mutex gLock;  // guards gDatabase, gInitializeCount and every reference count change
tPrdDatabase* gDatabase = nullptr;
u32 gInitializeCount = 0;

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
// The database file, private to its user: made 0600 before SQLite opens it (its journals take the
// mode of the database), or narrowed to 0600 when it is there already. Only a regular file is taken,
// and no link is followed.
bool prepareDatabaseFile(const std::string& path) {
  if (path == ":memory:") return true;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ((st.st_mode & 077) == 0 || ::fchmod(fd, st.st_mode & 0600) == 0);
  ::close(fd);
  return ok;
}
}  // namespace

tPrdDatabase::~tPrdDatabase() { sqlite3_close(db_); }

tPrdDatabase* tPrdDatabase::acquire(HRESULT& hr) {
  std::lock_guard<std::mutex> g(gLock);
  tPrdDatabase* db = gDatabase;
  if (!db) {
    sqlite3* handle = nullptr;
    const std::string path = databasePath();
    if (!prepareDatabaseFile(path)) {
      hr = kE_DATABASE;
      return nullptr;
    }
    if (sqlite3_open_v2(path.c_str(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(handle, 5000) != SQLITE_OK ||
        sqlite3_exec(handle, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(handle);
      hr = kE_DATABASE;
      return nullptr;
    }
    db = new (std::nothrow) tPrdDatabase(handle);
    if (!db) {
      sqlite3_close(handle);
      hr = kE_OUTOFMEMORY;
      return nullptr;
    }
    gDatabase = db;
  }
  db->refs_.fetch_add(1);
  hr = kS_OK;
  return db;
}

void tPrdDatabase::release() {
  std::lock_guard<std::mutex> g(gLock);
  if (refs_.fetch_sub(1) != 1) return;
  if (gDatabase == this) gDatabase = nullptr;
  delete this;
}

HRESULT tPrdDatabase::initialize() {
  HRESULT hr;
  if (!acquire(hr)) return hr;
  std::lock_guard<std::mutex> g(gLock);
  ++gInitializeCount;
  return kS_OK;
}

HRESULT tPrdDatabase::finalize() {
  tPrdDatabase* db;
  {
    std::lock_guard<std::mutex> g(gLock);
    if (gInitializeCount == 0 || !gDatabase) return kS_FALSE;
    --gInitializeCount;
    db = gDatabase;
  }
  db->release();
  return kS_OK;
}

bool tPrdDatabase::prepare(const char* sql, std::initializer_list<tParam> params, sqlite3_stmt*& st) {
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return false;
  int index = 1;
  for (const tParam& p : params) {
    int rc;
    if (p.kind == 'g') {
      u8 blob[16];
      toBlob(p.guid, blob);
      rc = sqlite3_bind_blob(st, index, blob, 16, SQLITE_TRANSIENT);
    } else if (p.kind == 't') {
      const std::size_t n = std::char_traits<char16_t>::length(p.text);
      rc = sqlite3_bind_blob(st, index, p.text, static_cast<int>(n * 2), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_int64(st, index, p.integer);
    }
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      return false;
    }
    ++index;
  }
  return true;
}

int tPrdDatabase::stepStatement(sqlite3_stmt* st) { return sqlite3_step(st); }

HRESULT tPrdDatabase::finishStatement(sqlite3_stmt* st, int rc) {
  sqlite3_finalize(st);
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
