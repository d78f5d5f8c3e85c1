#pragma once

// The "Top Times" page without its widgets: the choices (course, event,
// relays, conversion, how many, standard set, Since) with the rule that ties
// relays to the event, the texts around the table, and the rows, built anew
// from the database and the data window whenever they are asked for. The
// page never changes the database; its choices live as long as the page.

#include "views/performance/top_times_list.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DataWindowStore;
class StoreFace;
class UserDefaults;

// One column of the table; widths in points, the ideal one at zoom 1.
struct TopTimesColumn {
    const char* title;
    const char* id; // the key of its stored customization, spelled as stored
    double minimumWidth;
    bool minimumFollowsZoom;
    double idealWidth;
};

// Which columns are shown, in which order (column IDs).
struct TopTimesColumnLayout {
    std::vector<std::pair<QString, bool>> columns;

    bool operator==(const TopTimesColumnLayout&) const = default;
};

class TopTimesPageModel : public QObject {
    Q_OBJECT
public:
    TopTimesPageModel(StoreFace& store, DataWindowStore& dataWindow, QObject* parent = nullptr);

    const TopTimesState& state() const { return m_state; }

    void setFilter(const AthleteFilter& filter);
    void setCourse(Course course);
    void setEventKey(const EventKey& key);
    // Also sets the event's relay flag; turning relays on keeps the event
    // when the course lists its relay, else takes the 200 Freestyle Relay.
    void setShowRelays(bool on);
    void setConvert(bool on);
    void setTopN(qint64 topN);
    void setStandardID(const std::optional<QUuid>& id);
    void setSince(const std::optional<QDateTime>& since);

    // The conversion switch keeps its value but is off limits for relays.
    bool convertEnabled() const { return !m_state.showRelays; }

    // The course's standard events.
    static const std::vector<EventKey>& eventChoices(Course course);
    // The Event picker's list: the chosen course's standard events and
    // every other event the database's results hold in that course (a
    // summer league's 25s), diving aside, individual events before relays,
    // then by stroke and distance; and the chosen event's place in it (-1
    // when it is not listed: the picker shows none).
    std::vector<EventKey> shownEventChoices() const;
    int eventChoiceIndex() const;
    // When the page opens on an event without times (the 100 Freestyle of a
    // summer league that swims 25s and 50s) while the results hold others:
    // the first listed individual event with times, in the chosen course or
    // else in the first other course that has one. A list with rows, and a
    // database without results, stay as they are.
    void openOnAnEventWithTimes();
    static const std::vector<qint64>& topChoices();
    // "No tags" first, then the database's sets in stored order.
    std::vector<std::pair<std::optional<QUuid>, QString>> standardChoices() const;

    // The detail beside the data-window line.
    QString windowDetail() const;
    // The conversion method in force and the empty state's message.
    QString conversionMethodText() const;
    QString emptyTitle() const { return QStringLiteral("No times"); }
    QString emptyMessage() const;

    QList<TopTimesRow> rows() const;

    static const std::vector<TopTimesColumn>& columns();
    // The stored layout under "toptimes.columns"; a missing or unreadable
    // value gives every column, in order. Unknown IDs are dropped and
    // missing ones appended, shown.
    static TopTimesColumnLayout loadColumnLayout(UserDefaults& defaults);
    static void saveColumnLayout(const TopTimesColumnLayout& layout, UserDefaults& defaults);

Q_SIGNALS:
    // A choice, the database or the data window changed: redraw.
    void changed();

private:
    void update(TopTimesState next);
    std::vector<EventKey> shownEventChoices(Course course) const;
    QList<TopTimesRow> rows(const TopTimesState& state) const;

    StoreFace& m_store;
    DataWindowStore& m_dataWindow;
    TopTimesState m_state;
};

} // namespace qvl
