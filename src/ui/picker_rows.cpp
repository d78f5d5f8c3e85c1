/*
 * Builds the text and value pairs that pickers offer, then puts them into a combo box and selects
 * among them. The header's fillPicker() turns each typed value into a QVariant before the rows
 * arrive here, so a later selection has to look up a tag of the same form, as pickerTag() makes
 * it.
 */
#include "ui/picker_rows.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace qvl {

PickerRow<Stroke> strokeNamePickerRow(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return {QStringLiteral("Freestyle"), stroke};
    case Stroke::back: return {QStringLiteral("Backstroke"), stroke};
    case Stroke::breast: return {QStringLiteral("Breaststroke"), stroke};
    case Stroke::fly: return {QStringLiteral("Butterfly"), stroke};
    case Stroke::im: return {QStringLiteral("Individual Medley"), stroke};
    // Diving leaves the switch and shares the final return, which also gives a value outside the
    // enum a row.
    case Stroke::diving: break;
    }
    return {QStringLiteral("Diving"), Stroke::diving};
}

QList<PickerRow<Stroke>> swimStrokePickerRows()
{
    QList<PickerRow<Stroke>> rows;
    for (const Stroke s : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im})
        rows.append(strokeNamePickerRow(s));
    return rows;
}

PickerRow<Stroke> strokePickerRow(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return {QStringLiteral("Free"), stroke};
    case Stroke::back: return {QStringLiteral("Back"), stroke};
    case Stroke::breast: return {QStringLiteral("Breast"), stroke};
    case Stroke::fly: return {QStringLiteral("Fly"), stroke};
    case Stroke::im: return {QStringLiteral("IM"), stroke};
    case Stroke::diving: break;
    }
    return {QStringLiteral("Dive"), Stroke::diving};
}

PickerRow<Course> coursePickerRow(Course course)
{
    switch (course) {
    case Course::scy: return {QStringLiteral("SCY"), course};
    case Course::scm: return {QStringLiteral("SCM"), course};
    // As with diving above, the last case doubles as the fallback.
    case Course::lcm: break;
    }
    return {QStringLiteral("LCM"), Course::lcm};
}

QList<PickerRow<Course>> coursePickerRows()
{
    return {coursePickerRow(Course::scy), coursePickerRow(Course::scm), coursePickerRow(Course::lcm)};
}

PickerRow<qint64> intPickerRow(qint64 value)
{
    // Plain digits without locale grouping: 1500 shows as "1500".
    return {QString::number(value), value};
}

QList<PickerRow<qint64>> intListPickerRows(const QList<qint64>& values,
                                           const std::function<PickerRow<qint64>(qint64)>& row)
{
    QList<PickerRow<qint64>> rows;
    rows.reserve(values.size());
    // Duplicates are kept: 25 given twice makes two rows, and selecting by tag finds the first.
    for (const qint64 v : values)
        rows.append(row(v));
    return rows;
}

PickerRow<QString> stringPickerRow(const QString& text)
{
    return {text, text};
}

CopyButtonLabel copyButtonLabel()
{
    return {QStringLiteral("Copy"), QStringLiteral("doc.on.doc")};
}

void fillPickerRows(QComboBox* picker, const QList<std::pair<QString, QVariant>>& rows)
{
    // Clearing, and adding the first row to an empty box, both move the current index; unblocked,
    // listeners would take that for a choice. Call showPickerTag() afterwards to show the value
    // held.
    const QSignalBlocker block(picker);
    picker->clear();
    for (const auto& [text, tag] : rows)
        picker->addItem(text, tag);
}

void showPickerTag(QComboBox* picker, const QVariant& tag)
{
    const QSignalBlocker block(picker);
    // findData() gives -1 for an unknown tag, which clears the selection.
    picker->setCurrentIndex(picker->findData(tag));
}

} // namespace qvl
