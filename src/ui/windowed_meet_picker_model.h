#pragma once

// What a windowed meet picker lists: the meets of the data window, newest
// first, plus the page's current meet even when the window leaves it out,
// and one entry that counts the meets left out and widens the list to every
// meet when chosen. The picker only chooses; widening lasts until the data
// window changes. Main thread only.

#include "ui/data_window.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

class WindowedMeetPickerModel {
public:
    struct Entry {
        enum class Kind { placeholder, meet, divider, expansion };
        Kind kind = Kind::meet;
        QString text;
        std::optional<QUuid> tag; // none for the placeholder and the divider

        bool operator==(const Entry&) const = default;
    };

    // The tag of the expansion entry, 00000000-0000-0000-0000-00000000E0E0;
    // no meet carries it.
    static const QUuid& expansionID();

    bool showsEarlier() const { return m_showEarlier; }
    const std::optional<QUuid>& lastSelection() const { return m_lastSelection; }

    // The meets shown, newest first: every meet when there is no interval or
    // the list was widened; else those the data window keeps and the
    // selected one. Addresses into `meets`.
    std::vector<const Meet*> visibleMeets(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                             const std::optional<QUuid>& selection, const QDateTime& now) const;

    // The picker's entries: the placeholder, one per visible meet (its name,
    // with " (M/d/yyyy)" of its start when `showDates`), and, when meets are
    // left out, a divider and the expansion entry ("Show 1 earlier meet…",
    // "Show 2 earlier meets…").
    std::vector<Entry> entries(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                               const std::optional<QUuid>& selection, const QDateTime& now,
                               const QString& placeholder, bool showDates) const;

    // The picker came on screen with the page's selection.
    void appeared(const std::optional<QUuid>& selection) { m_lastSelection = selection; }
    // The selection changed to `value`. For the expansion entry the list
    // widens and the answer is the selection to put back (the last real
    // choice); otherwise the value is remembered and the answer is none.
    std::optional<std::optional<QUuid>> selectionChanged(const std::optional<QUuid>& value);
    // The data window changed: the list narrows again.
    void windowChanged() { m_showEarlier = false; }

private:
    bool m_showEarlier = false;
    std::optional<QUuid> m_lastSelection;
};

} // namespace qvl
