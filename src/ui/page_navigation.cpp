/*
 * Gives the abstract navigation interface its destructor, defined out of line.
 */
#include "ui/page_navigation.h"

namespace qvl {

PageNavigation::~PageNavigation() = default;

} // namespace qvl
