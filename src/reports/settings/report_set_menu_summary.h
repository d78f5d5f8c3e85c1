#pragma once

// The logic of a menu that restricts one report filter to a set of values
// (teams, sessions, strokes, distances, rounds, courses): its entries, the
// text of its button and the changes its items make. The empty set means no
// restriction. The menu widget is a thin shell over these functions.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <set>
#include <vector>

namespace qvl {

template <class Value>
struct ReportChoice {
    Value value; // distinct within one menu
    QString label; // an interface key, looked up when shown
};

// The text of "N selected" for a count.
QString reportSetMenuCountText(qint64 count);
QString reportSetMenuLocalized(const QString& key);

// The button text: the labels of the chosen entries in choice order, joined
// by ", ", for one to three; "N selected" for more; the all entry's text for
// none. Values that no choice holds count for nothing. With `showsTitle` the
// title and ": " come first.
template <class Value>
QString reportSetMenuSummary(const QString& title, const QString& allLabel,
                             const std::vector<ReportChoice<Value>>& choices, const std::set<Value>& selection,
                             bool showsTitle)
{
    QStringList labels;
    for (const ReportChoice<Value>& choice : choices)
        if (selection.count(choice.value))
            labels << reportSetMenuLocalized(choice.label);
    QString summary;
    if (labels.isEmpty())
        summary = reportSetMenuLocalized(allLabel);
    else if (labels.size() <= 3)
        summary = labels.join(QStringLiteral(", "));
    else
        summary = reportSetMenuCountText(labels.size());
    if (showsTitle)
        return reportSetMenuLocalized(title) + QStringLiteral(": ") + summary;
    return summary;
}

// The selection after one entry is turned on or off; every other value,
// including values no choice holds, stays.
template <class Value>
std::set<Value> reportSetMenuToggled(std::set<Value> selection, const Value& value, bool on)
{
    if (on)
        selection.insert(value);
    else
        selection.erase(value);
    return selection;
}

} // namespace qvl
