/*
 * Gives a button its translated title and symbol; the ampersand is doubled after translation,
 * since Qt reads a single one as a shortcut marker.
 */
#include "views/common/place_and_score_label.h"

#include "model/localization.h"
#include "ui/symbol_icon.h"

#include <QAbstractButton>

namespace qvl {

void applyPlaceAndScoreLabel(QAbstractButton* button)
{
    button->setText(localized(QStringLiteral("Place & score")).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setIcon(symbolIcon(QStringLiteral("list.number"), button->palette()));
}

} // namespace qvl
