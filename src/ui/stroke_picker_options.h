#pragma once

// The stroke choices of pickers that name strokes in full: free, back,
// breast, fly and IM ("Freestyle" … "Individual Medley"), diving not
// offered; each tagged with its stroke.

#include "model/enums.h"

#include <QList>
#include <QString>

class QComboBox;

namespace qvl {

struct StrokePickerOption {
    Stroke stroke;
    QString text;
};

const QList<StrokePickerOption>& strokeFullNamePickerOptions();

// Fills a combo box with those choices, the stroke as each item's data.
void addStrokeFullNameItems(QComboBox* picker);

} // namespace qvl
