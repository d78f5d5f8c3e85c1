#pragma once

// The built-in main sets, in six groups by training focus. Each group is
// constant, built once on first use; its order is part of its meaning,
// because the selection draws from the first few candidates in that order.

#include "model/set_template.h"

#include <vector>

namespace qvl::MainSetLibrary {

const std::vector<MainSetTemplate>& distance();
const std::vector<MainSetTemplate>& midDistance();
const std::vector<MainSetTemplate>& sprint();
const std::vector<MainSetTemplate>& stroke();
const std::vector<MainSetTemplate>& im();
const std::vector<MainSetTemplate>& recovery();

} // namespace qvl::MainSetLibrary
