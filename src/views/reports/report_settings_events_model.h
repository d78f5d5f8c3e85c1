#pragma once

// The "Events & swims" section of the report settings: the event numbers
// with the event picker of the chosen meet, the sessions of that meet, the
// fixed stroke, distance, round and course menus, the individual / relay and
// odd / even heat switches and the places per event. Every choice is written
// straight into the page's filter set; the meet's lists are rebuilt on every
// call, and values the meet lacks stay stored.

#include "model/meet_event.h"
#include "reports/settings/report_set_menu_summary.h"
#include "views/reports/reports_page_model.h"

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

struct Meet;

class ReportSettingsEventsModel {
public:
    explicit ReportSettingsEventsModel(ReportsPageModel& page) : m_page(page) {}

    // The page's meet when it names a meet of the database.
    const Meet* meet() const;
    // "Pick Events…" works only with a meet.
    bool canPickEvents() const { return meet() != nullptr; }

    // The meet's session numbers (its sessions' and its events'), 1 or more,
    // ascending: "N · name" by the first session of that number with a
    // name, else "Session N". Empty without a meet.
    std::vector<ReportChoice<qint64>> sessionChoices() const;

    // The meet's entry events, or its result events when it has no entry
    // events; ordered by number, then letter.
    std::vector<MeetEvent> pickerEvents() const;
    // "#", number, letter, two spaces, the event's title.
    QString eventLabel(const MeetEvent& event) const;
    bool isEventTicked(const MeetEvent& event) const;
    // Rewrites the event numbers compactly with the event's number in or out.
    void setEventTicked(const MeetEvent& event, bool ticked);
    void selectAllEvents();
    void clearEventNumbers();
    // Stored as typed.
    void setEventNumbers(const QString& text);
    // The current text, or "All events".
    QString pickerHeaderText() const;

    static const std::vector<ReportChoice<Stroke>>& strokeChoices();
    static const std::vector<ReportChoice<qint64>>& distanceChoices();
    static const std::vector<ReportChoice<Round>>& roundChoices();
    static const std::vector<ReportChoice<Course>>& courseChoices();
    // Values and labels of the segmented switches and the Show picker.
    static const std::vector<std::pair<ReportRelayMode, QString>>& relayModeRows();
    static const std::vector<std::pair<ReportHeatParity, QString>>& heatRows();
    static std::vector<std::pair<qint64, QString>> placesRows();

    void setSessions(const std::set<qint64>& sessions);
    void setStrokes(const std::set<Stroke>& strokes);
    void setDistances(const std::set<qint64>& distances);
    void setRounds(const std::set<Round>& rounds);
    void setResultCourses(const std::set<Course>& courses);
    void setRelayMode(ReportRelayMode mode);
    void setHeatParity(ReportHeatParity parity);
    void setPlacesPerEvent(qint64 places);

private:
    void edit(const std::function<void(ReportFilterSet&)>& change);

    ReportsPageModel& m_page;
};

} // namespace qvl
