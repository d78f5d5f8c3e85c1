/*
 * Builds the layout at the first call and then hands out the same object by mutable reference, so
 * a change made through it reaches all later callers.
 */
#include "views/reports/report_page_layout.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace qvl {

QPageLayout& reportPageLayout()
{
    static QPageLayout layout = [] {
        QPageSize paper = QPrinterInfo::defaultPrinter().defaultPageSize();
        if (!paper.isValid())
            paper = QPageSize(QPageSize::Letter);
        return QPageLayout(paper, QPageLayout::Portrait, QMarginsF(30, 36, 30, 36), QPageLayout::Point);
    }();
    return layout;
}

} // namespace qvl
