#pragma once
// What the Results page computes and changes apart from its widgets: the
// swim counts of its header, what its content area shows, and the two
// whole-meet tools (ages at the meet and power points). The page holds no
// meet of its own: the navigation state's meet is the one shown.

#include "model/meet.h"
#include "model/preferences.h"
#include "ui/data_window.h"

#include <QDateTime>
#include <QList>

#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

class DatabaseIndex;
class StoreFace;
struct TeamDatabase;

// The two ways of working, in the order of the mode switch.
enum class ResultsMode { keyByEvent = 0, browse = 1 };

// The meet's swims (from the index) and how many of them are their
// athlete's lifetime best.
struct ResultsCounts {
    qint64 swims = 0;
    qint64 lifetimeBests = 0;
    bool operator==(const ResultsCounts&) const = default;
};
ResultsCounts resultsCounts(const QUuid& meetID, const DatabaseIndex& index);
// "3 swims · 1 lifetime bests": plain numbers, the words never change.
QString resultsCountsText(const ResultsCounts& counts);

// The data-window line's detail: "· 4 of 9 meets" (the meets inside the
// interval against all of them; "meets" whatever the numbers).
QString resultsDataWindowDetail(const SharedList<Meet>& meets, const std::optional<DateInterval>& interval,
                                const QDateTime& now = QDateTime::currentDateTime());

// "Ambrel Points", "FINA / World Aquatics Points", "NISCA Power Points".
QString powerPointsTableName(PowerPointsTable table);

// Writes new power points into every swim of the meet that has a time,
// status ok and is not a relay; every other swim keeps its points. The
// athlete's gender (when the athlete is known) wins over the swim's. World
// Aquatics points score yards swims on the short-course metres base after
// converting them (free 500/1000/1650 become 400/800/1500); NISCA points
// score metres swims after converting them to yards, distance unchanged.
void recalculatePoints(TeamDatabase& database, const QUuid& meetID, PowerPointsTable table);

// The page's state and its tools over the open database.
class ResultsPageModel {
public:
    ResultsPageModel(StoreFace& store, std::optional<QUuid> meetID = std::nullopt);

    const std::optional<QUuid>& meetID() const { return m_meetID; }
    void setMeetID(const std::optional<QUuid>& meetID) { m_meetID = meetID; }
    ResultsMode mode() const { return m_mode; }
    void setMode(ResultsMode mode) { m_mode = mode; }

    // A meet is chosen, found or not: the counts caption and the Tools menu
    // are shown.
    bool showsTools() const { return m_meetID.has_value(); }
    ResultsCounts counts() const;
    // A chosen meet that the database holds: the mode's view is shown, else
    // the placeholder.
    bool showsMeet() const;

    // "Recompute ages at this meet" (false) and "Fill missing ages at this
    // meet" (true): one "Recompute Ages" step; nothing without a meet.
    void recomputeAges(bool onlyMissing);
    // "Recalculate power points for this meet": one "Recalculate Points"
    // step with the database's table, then the toast naming that table.
    void recalculatePoints();

private:
    StoreFace& m_store;
    std::optional<QUuid> m_meetID;
    ResultsMode m_mode = ResultsMode::keyByEvent;
};

// The placeholder shown without a meet.
struct ResultsPlaceholderText {
    QString icon;
    QString title;
    QString message;
};
ResultsPlaceholderText resultsPlaceholderText();

} // namespace qvl
