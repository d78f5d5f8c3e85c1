#pragma once

namespace qvl {

// Hands the router the maker of every page these libraries hold. Called once
// by the executable before the main window shows its first page.
void installViewPages();

} // namespace qvl
