#pragma once
// The catalogue record of a board model; a test failure and null for a model the catalogue lacks.
#include <gtest/gtest.h>

#include <cstring>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nTestSupport {
inline const nQVTNR100::tBoardDescriptor* catalogueBoard(const char* model) {
  for (const nQVTNR100::tBoardDescriptor* b : nQVTNR100::kBoardDescriptorTable)
    if (std::strcmp(b->modelName, model) == 0) return b;
  ADD_FAILURE() << model;
  return nullptr;
}
}  // namespace nTestSupport
