#pragma once
// The results a project reopens with: the circuit stored in "P.sdt" (its
// buffers, watch lists and fingerprint, but no elements until a compilation
// takes it over).

#include <memory>
#include <string>

#include "engine/circuit.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::project {

std::string ResultsFileOf(const std::string& projectFile);

// nullptr when there is no results file or it cannot be read; a damaged file
// gives the buffers read before the damage. ui (may be null) gets the status texts.
std::unique_ptr<engine::TCircuit> LoadProjectResults(const std::string& projectFile, IUserInterface* ui);

}  // namespace nodra::project
