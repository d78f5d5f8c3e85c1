#pragma once

// One athlete's best times without widgets: a row per standard individual
// event the athlete has a best in, one cell per pool course with the time,
// the achieved standard of a chosen set, the relay-leg mark and where the
// swim was; the search limited to the data window unless all swims are
// asked for. Reads only. Main thread only.

#include "analysis/best_time.h"
#include "model/event_key.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace qvl {

class DataWindowStore;
class StoreFace;

struct AthleteBestCell {
    QString time;     // "1:02.34", decimal comma when times use it
    QString tag;      // the achieved standard's code, or ""
    QString legMark;  // "L", "N" or ""
    QString meetLine; // the meet's name cut to 22 characters, " " and its start date
    bool operator==(const AthleteBestCell&) const = default;
};

struct AthleteBestRow {
    EventKey event;
    QString name; // "100 Free"
    // SCY, SCM, LCM; none shows "—".
    std::array<std::optional<AthleteBestCell>, 3> cells;
};

struct AthleteStandardChoice {
    QString text;
    std::optional<QUuid> id;
};

class AthleteBestTimesModel {
public:
    AthleteBestTimesModel(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID);

    // The 21 individual events of the yard and metre lists: 50 to 1650 free,
    // 50 to 200 back, breast and fly, 100 to 400 IM.
    static const std::vector<EventKey>& events();

    const std::optional<QUuid>& standardID() const { return m_standardID; }
    void setStandardID(const std::optional<QUuid>& id) { m_standardID = id; }
    bool showAll() const { return m_showAll; }
    void setShowAll(bool on) { m_showAll = on; }

    bool athleteExists() const;
    // "None", then every standard set in database order.
    std::vector<AthleteStandardChoice> standardChoices() const;
    // The data-window line and "Show all" are shown unless the window is all time.
    bool showsWindowLine() const;
    // "· bests within the window" or "· lifetime bests".
    QString windowDetail() const;
    BestTimeOptions options() const;
    std::vector<AthleteBestRow> rows() const;

private:
    StoreFace& m_store;
    DataWindowStore& m_dataWindow;
    QUuid m_athleteID;
    std::optional<QUuid> m_standardID;
    bool m_showAll = false;
};

} // namespace qvl
