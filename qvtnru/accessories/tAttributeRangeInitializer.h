#pragma once
// The pattern of the registered attribute range initializers: a class without state whose
// initialize applies its constant clause list to the attributes a provider answers for (the
// clause rule of qvtnru/support/attributeClauses.h). The classes and their lists are generated
// from data/accessories/ into kAccessoryTables.h.
#include "framework/mel/iAttributeRangeInitializer.h"
#include "framework/orb/tClass.h"

// Declares initializer class `shortName`, registered as `fullName`, in the current namespace.
#define QVTNX_ATTRIBUTE_RANGE_INITIALIZER(shortName, fullName)                                               \
  class shortName final : public virtual ::nQVMEL200::iAttributeRangeInitializer {                          \
   public:                                                                                                  \
    QV_CLASS(fullName)                                                                                      \
    shortName() = default;                                                                                  \
    ~shortName() override = default;                                                                        \
    shortName(const shortName&) = delete;                                                                   \
    shortName& operator=(const shortName&) = delete;                                                        \
    void initialize(::nQVMEL200::iAttributeProvider* provider, ::nQVMDBG100::tStatus2& status) override;  \
  };
