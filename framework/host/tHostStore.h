#pragma once
// The configuration store as the framework sets it up: its libraries and database (in a state
// directory, or in memory) registered, the store opened by the host, and devices entered once.
#include <sys/stat.h>

#include <string>

#include "framework/host/installLocations.h"
#include "framework/os/loader.h"
#include "framework/store/prdSetup.h"

namespace nQVMHST100 {
class tHostStore {
 public:
  tHostStore() = default;
  tHostStore(const tHostStore&) = delete;
  tHostStore& operator=(const tHostStore&) = delete;
  ~tHostStore() {
    store_.reset();
    if (initialized_) finalize_();
    if (library_) nQVOS::unloadLibrary(library_);
  }

  // The store with its database in `directory` (empty: in memory, a database of this store's own);
  // false with the reason.
  bool open(const std::string& directory, std::string& failure) {
    const std::string database = directory.empty() ? nPRD::privateMemoryDatabase() : directory + "/configuration.db";
    const std::string libraries = storeDirectory();
    if (!nPRD::registerStore(libraries.c_str(), database.c_str())) {
      failure = "cannot register the configuration store";
      return false;
    }
    library_ = nQVOS::loadLibraryEx(nPRD::widenPath((libraries + "prd.dll").c_str()).c_str(),
                                    nQVOS::kLoadWithAlteredSearchPath);
    auto initialize = reinterpret_cast<nPRD::tPrdInitialize>(nQVOS::getLibrarySymbol(library_, "prdInitialize"));
    auto get = reinterpret_cast<nPRD::tPrdGetConfiguration>(nQVOS::getLibrarySymbol(library_, "prdGetConfiguration"));
    finalize_ = reinterpret_cast<nPRD::tPrdFinalize>(nQVOS::getLibrarySymbol(library_, "prdFinalize"));
    if (!initialize || !get || !finalize_) {
      failure = "cannot load the configuration store from " + libraries;
      return false;
    }
    if (nPRD::failed(initialize(0))) {
      failure = directory.empty() ? "cannot open the configuration store in memory"
                                  : "cannot open the configuration store's database " + database + whyRefused(database);
      return false;
    }
    initialized_ = true;
    if (nPRD::failed(get(0, 64, store_.out())) || !store_) {
      failure = "the configuration store gives no configuration";
      return false;
    }
    return true;
  }

  nPRD::IprdStorage& store() { return *store_.get(); }

  // Enters the device under `identifier` unless the store holds it already.
  bool addDevice(const nQVORB100::tGUID& device, std::string& failure, const char16_t* identifier = u"Dev1") {
    nPRD::tPrdRef<nPRD::IprdObject> known;
    if (nPRD::succeeded(store_->getObjectByGUID(device, known.out()))) {
      // A device entered before the device flag was written gets it now.
      u32 flag = 0;
      if (known && nPRD::failed(known->getU32Property(nPRD::kPropertyDeviceFlag, &flag)) &&
          nPRD::failed(known->setU32Property(nPRD::kPropertyDeviceFlag, 0))) {
        failure = "cannot write the device flag into the configuration store";
        return false;
      }
      return true;
    }
    if (nPRD::failed(nPRD::addDevice(*store_.get(), device, identifier))) {
      failure = "cannot enter the device into the configuration store";
      return false;
    }
    return true;
  }

 private:
  // Why a database file was refused: the file is a link, or not a regular file of this user.
  static std::string whyRefused(const std::string& database) {
    struct stat st {};
    return ::lstat(database.c_str(), &st) == 0 && S_ISLNK(st.st_mode)
               ? ": " + database + " is a link; the database must be a regular file"
               : " (it must be a regular file of this user, not a link)";
  }

  void* library_ = nullptr;
  nPRD::tPrdFinalize finalize_ = nullptr;
  bool initialized_ = false;
  nPRD::tPrdRef<nPRD::IprdStorage> store_;
};
}  // namespace nQVMHST100
