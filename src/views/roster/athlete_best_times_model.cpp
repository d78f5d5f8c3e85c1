/*
 * Works out an athlete's best times on demand from the store and the data window, and caches no
 * results. rows() takes its search limits from options(), walks the fixed event list and asks
 * bestTimesByCourse for the bests of each event, then turns them into display text. The only state
 * a caller changes is the chosen standard set and the show-all switch; both take effect at the
 * next call. The store and the data window are held by reference and must outlive the model.
 */
#include "views/roster/athlete_best_times_model.h"

#include "analysis/personal_bests.h"
#include "model/database_index.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/standard_events.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"

#include <algorithm>

namespace qvl {

namespace athlete_best_times_model {
namespace {

// The order fixes which slot of AthleteBestRow::cells a course fills: 0 is SCY, 1 SCM and 2 LCM.
constexpr Course kCourses[] = {Course::scy, Course::scm, Course::lcm};
constexpr int kMeetNameLength = 22;

// The first characters of a name, never half of a character written as two
// UTF-16 units.
QString cutName(const QString& name)
{
    QString cut = name.left(kMeetNameLength);
    // If unit 22 is the first half of a pair, its second half was cut off, so the orphan goes too
    // and 21 units remain. A name of 22 units or fewer passes whole.
    if (cut.size() < name.size() && !cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

} // namespace
} // namespace athlete_best_times_model

AthleteBestTimesModel::AthleteBestTimesModel(StoreFace& store, DataWindowStore& dataWindow,
                                             const QUuid& athleteID)
    : m_store(store), m_dataWindow(dataWindow), m_athleteID(athleteID)
{
}

const std::vector<EventKey>& AthleteBestTimesModel::events()
{
    static const std::vector<EventKey> list = [] {
        std::vector<EventKey> out;
        for (Course course : {Course::scy, Course::scm}) {
            for (const EventKey& key : standardEvents(course)) {
                // A key equal to one already taken is skipped, so an event found in both lists
                // yields one row.
                if (!key.isRelay && std::find(out.begin(), out.end(), key) == out.end())
                    out.push_back(key);
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const EventKey& a, const EventKey& b) { return eventOrderKey(a) < eventOrderKey(b); });
        return out;
    }();
    return list;
}

bool AthleteBestTimesModel::athleteExists() const
{
    return m_store.index().athlete(m_athleteID) != nullptr;
}

std::vector<AthleteStandardChoice> AthleteBestTimesModel::standardChoices() const
{
    std::vector<AthleteStandardChoice> out{{localized(QStringLiteral("None")), std::nullopt}};
    for (const TimeStandardSet& set : m_store.db().standards)
        out.push_back({set.name, set.id});
    return out;
}

bool AthleteBestTimesModel::showsWindowLine() const
{
    return m_dataWindow.window().kind != DataWindowKind::all;
}

QString AthleteBestTimesModel::windowDetail() const
{
    return localized(m_showAll ? QStringLiteral("· lifetime bests") : QStringLiteral("· bests within the window"));
}

BestTimeOptions AthleteBestTimesModel::options() const
{
    BestTimeOptions options;
    // Show-all leaves both date limits at their defaults; a window without an interval leaves only
    // the start at its default.
    if (!m_showAll) {
        if (const std::optional<DateInterval> interval = m_dataWindow.currentInterval())
            options.since = interval->start;
        options.until = m_dataWindow.windowEndDate();
    }
    options.includeRelayLeadOff = m_store.db().preferences.useRelayLeadOffSplits;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;
    options.lowAge = 0;
    options.highAge = 109;
    return options;
}

std::vector<AthleteBestRow> AthleteBestTimesModel::rows() const
{
    std::vector<AthleteBestRow> out;
    const DatabaseIndex& index = m_store.index();
    const Athlete* athlete = index.athlete(m_athleteID);
    if (!athlete)
        return out;
    const BestTimeOptions search = options();
    const TimeStandardSet* chosen = nullptr;
    // A chosen set that is no longer in the database leaves `chosen` null, and the cells then
    // carry an empty tag.
    if (m_standardID) {
        for (const TimeStandardSet& set : m_store.db().standards) {
            if (set.id == *m_standardID) {
                chosen = &set;
                break;
            }
        }
    }
    for (const EventKey& event : events()) {
        const std::map<Course, BestTime> bests =
            bestTimesByCourse(m_athleteID, event.stroke, event.distance, index, search);
        // An event without a best on any course gets no row; one with a best on a single course
        // gets a row with two empty cells.
        if (bests.empty())
            continue;
        AthleteBestRow row{event, event.shortName(), {}};
        for (size_t i = 0; i < std::size(athlete_best_times_model::kCourses); ++i) {
            const auto found = bests.find(athlete_best_times_model::kCourses[i]);
            if (found == bests.end())
                continue;
            const BestTime& best = found->second;
            AthleteBestCell cell;
            cell.time = displaySwimTime(best.time);
            // The tag is looked up for the cell's own course; a time that reaches no standard
            // gives an empty tag.
            if (chosen) {
                // Tagged by the stored age, as the roster shows it, not the
                // age worked out from the birth date.
                cell.tag = achievedDesignator(*chosen, best.time, athlete_best_times_model::kCourses[i],
                                              athlete->gender, event.stroke, event.distance, false, athlete->age)
                               .value_or(QString());
            }
            // Other leg types keep the empty mark.
            if (best.legType == LegType::leadOff)
                cell.legMark = QStringLiteral("L");
            else if (best.legType == LegType::nonLeadOff)
                cell.legMark = QStringLiteral("N");
            // A best without a date still ends in the space after the meet name.
            cell.meetLine = athlete_best_times_model::cutName(best.meetName) + QLatin1Char(' ')
                + (best.date ? screenDateText(*best.date) : QString());
            row.cells[i] = cell;
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace qvl
