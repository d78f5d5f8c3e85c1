/*
 * Builds one shared list of strokes paired with their full names, and fills combo boxes from it.
 */
#include "ui/stroke_picker_options.h"

#include "model/localization.h"

#include <QComboBox>

namespace qvl {

const QList<StrokePickerOption>& strokeFullNamePickerOptions()
{
    static const QList<StrokePickerOption> options = [] {
        QList<StrokePickerOption> out;
        for (Stroke stroke : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im})
            out.append({stroke, strokeDisplayName(stroke, false)});
        return out;
    }();
    return options;
}

void addStrokeFullNameItems(QComboBox* picker)
{
    // The stroke goes in as a plain int, so code reading the item's data must cast it back to
    // Stroke.
    for (const StrokePickerOption& option : strokeFullNamePickerOptions())
        picker->addItem(localized(option.text), QVariant::fromValue(int(option.stroke)));
}

} // namespace qvl
