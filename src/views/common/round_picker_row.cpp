/*
 * Keeps each round as a number in its row's item data, so reading and choosing a round depend
 * neither on row order nor on the translated title.
 */
#include "views/common/round_picker_row.h"

#include "model/localization.h"

#include <QComboBox>

namespace qvl {

void addRoundPickerRow(QComboBox* picker, Round round)
{
    picker->addItem(localized(roundPluralTitle(round)), int(round));
}

Round pickedRound(const QComboBox* picker)
{
    const QVariant data = picker->currentData();
    return data.isValid() ? Round(data.toInt()) : Round::final;
}

void pickRound(QComboBox* picker, Round round)
{
    const int row = picker->findData(int(round));
    // A round without a row leaves the picker as it was.
    if (row >= 0)
        picker->setCurrentIndex(row);
}

} // namespace qvl
