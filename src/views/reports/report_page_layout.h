#pragma once

// The one page layout all report printing and one-column PDFs use: the
// default printer's paper (US Letter when there is none), margins of 36
// points at top and bottom and 30 at the sides. Page setup changes it for
// the whole program.

#include <QPageLayout>

namespace qvl {

QPageLayout& reportPageLayout();

} // namespace qvl
