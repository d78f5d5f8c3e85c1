#pragma once

// The picker rows the coach tools (and pages that borrow them) fill their
// pickers with: a text and the value the picker takes when the row is
// chosen. Rows with a value the picker's binding does not hold show no
// selection rather than a wrong one: a diving swim's stroke picker offers
// no diving row and so shows none.
//
// Team, meet and round rows are the model's `teamPickerRow`, `meetPickerRow`
// and views/common's `addRoundPickerRow`.

#include "model/enums.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;

namespace qvl {

template <typename T>
struct PickerRow {
    QString text;
    T tag;
    bool operator==(const PickerRow&) const = default;
};

// "Freestyle" … "Individual Medley", "Diving".
PickerRow<Stroke> strokeNamePickerRow(Stroke stroke);
// The five swimming strokes by name; no diving row.
QList<PickerRow<Stroke>> swimStrokePickerRows();
// "Free", "Back", "Breast", "Fly", "IM", "Dive".
PickerRow<Stroke> strokePickerRow(Stroke stroke);
// "SCY", "SCM", "LCM".
PickerRow<Course> coursePickerRow(Course course);
QList<PickerRow<Course>> coursePickerRows();
// The number as text.
PickerRow<qint64> intPickerRow(qint64 value);
// One row per value, in the list's order.
QList<PickerRow<qint64>> intListPickerRows(const QList<qint64>& values,
                                           const std::function<PickerRow<qint64>(qint64)>& row = intPickerRow);
PickerRow<QString> stringPickerRow(const QString& text);

// The label of the coach tools' Copy buttons.
struct CopyButtonLabel {
    QString text;
    QString systemImage;
};
CopyButtonLabel copyButtonLabel();

// The value a row is stored under as item data of a combo box.
inline QVariant pickerTag(Stroke stroke) { return int(stroke); }
inline QVariant pickerTag(Course course) { return int(course); }
inline QVariant pickerTag(qint64 value) { return value; }
inline QVariant pickerTag(const QString& text) { return text; }

// Replaces the picker's rows (signals blocked); the texts are shown as given.
template <typename T>
void fillPicker(QComboBox* picker, const QList<PickerRow<T>>& rows);
// Makes the row tagged `tag` current, or none (index -1) when no row holds
// it. Signals blocked: this shows a value, it is never the user's choice.
void showPickerTag(QComboBox* picker, const QVariant& tag);

// Untemplated body of `fillPicker`.
void fillPickerRows(QComboBox* picker, const QList<std::pair<QString, QVariant>>& rows);

template <typename T>
void fillPicker(QComboBox* picker, const QList<PickerRow<T>>& rows)
{
    QList<std::pair<QString, QVariant>> plain;
    plain.reserve(rows.size());
    for (const PickerRow<T>& row : rows)
        plain.append({row.text, pickerTag(row.tag)});
    fillPickerRows(picker, plain);
}

} // namespace qvl
