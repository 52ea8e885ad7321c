#pragma once
// The host program works in the names of the framework's setup layer (framework/host/).
namespace nQVMHST100 {}
namespace nTravex {
using namespace nQVMHST100;
}  // namespace nTravex
