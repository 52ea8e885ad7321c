#pragma once
// Board models as a user types them: matched to the catalogue's names without regard to case.
#include <string>

namespace nTravex {
// The catalogue's spelling of the emulated board `typed` names ("pci-7566t" gives "PCI-7566T"), or
// "" when no emulated board has that name.
std::string emulatedModelName(const std::string& typed);
}  // namespace nTravex
