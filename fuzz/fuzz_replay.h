#pragma once

// The fuzz targets known to the build, for the replay test. The list is made
// by CMake from the qvl_add_fuzz_target calls.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvl::fuzz {

struct Target {
    const char* name;
    int (*entry)(const std::uint8_t* data, std::size_t size);
};

const std::vector<Target>& registeredTargets();

} // namespace qvl::fuzz
