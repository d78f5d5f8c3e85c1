/*
 * Runs the menu's texts through localized(), keeping that include out of the template header.
 */
#include "reports/settings/report_set_menu_summary.h"

#include "model/localization.h"

namespace qvl {

QString reportSetMenuCountText(qint64 count)
{
    return localized(QStringLiteral("%1 selected")).arg(count);
}

QString reportSetMenuLocalized(const QString& key)
{
    return localized(key);
}

} // namespace qvl
