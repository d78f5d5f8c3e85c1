#pragma once

// The "Relay Builder" page without its widgets: for one team and one relay
// (gender or mixed, medley or free, distance, course, age group) it builds the
// fastest A, B and C lineups from best individual times when asked. A what-if
// tool: nothing is stored and the database is never changed.

#include "analysis/relay_candidates.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class StoreFace;
struct Meet;
struct MeetEvent;

// A relay's age band: `low` 0 is no lower end, `high` 109 no upper end.
struct RelayAgeGroup {
    qint64 low = 0;
    qint64 high = 109;

    bool operator==(const RelayAgeGroup&) const = default;
};

// A typed age group: "9-10", "11", "8 & Under" (or "8U", "8 and under"),
// "13 & Over" (or "13+", "13 and over", "13-99"). None for anything else, and
// for "" and "All ages", which mean no group.
std::optional<RelayAgeGroup> parseRelayAgeGroup(const QString& text);

// One leg row of a lineup card, ready to show.
struct RelayLegTexts {
    QString label; // "Back" … "Free" for a medley, else "Leg 1" …
    QString name;  // "—" for an athlete no longer in the database
    bool split = false;
    QString time;
};

class RelayBuilderModel : public QObject {
    Q_OBJECT
public:
    explicit RelayBuilderModel(StoreFace& store, QObject* parent = nullptr);

    // "—" (none) first, then every team's code in database order.
    std::vector<std::pair<std::optional<QUuid>, QString>> teamChoices() const;
    static const std::vector<qint64>& distanceChoices();

    const std::optional<QUuid>& teamID() const { return m_teamID; }
    Gender gender() const { return m_gender; }
    Course course() const { return m_course; }
    qint64 distance() const { return m_distance; }
    bool medley() const { return m_medley; }
    bool mixed() const { return m_mixed; }
    bool useSplits() const { return m_useSplits; }
    // None: swimmers of every age.
    const std::optional<RelayAgeGroup>& ageGroup() const { return m_ageGroup; }
    void setTeamID(const std::optional<QUuid>& id);
    void setGender(Gender gender);
    void setCourse(Course course);
    void setDistance(qint64 distance);
    void setMedley(bool medley);
    void setMixed(bool mixed);
    void setUseSplits(bool use);
    void setAgeGroup(const std::optional<RelayAgeGroup>& group);
    // A typed or picked age group; text that names none ("" and "All ages"
    // aside) is told through the store's error alert and refused with
    // `false`, and the group stays as it was.
    bool setAgeGroupText(const QString& text);

    // The gender picker's words and the mixed switch's, in the database's
    // words for the genders (Boys and Girls where it is set so).
    QStringList genderChoices() const;
    QString mixedLabel() const;
    // "All ages", then every age band of the meets' relay events, youngest
    // first; the chosen group's text ("All ages" without one).
    QStringList ageGroupChoices() const;
    QString ageGroupText() const;
    static QString allAgesText() { return QStringLiteral("All ages"); }

    // When the page appears: the first team, unless one is chosen.
    void chooseFirstTeam();
    bool genderEnabled() const { return !m_mixed; }
    bool canBuild() const { return m_teamID.has_value(); }

    // The event the build searches for (never stored).
    MeetEvent relayEvent() const;

    // ----- the day ages are counted on -----
    // One item of the "Ages on" picker: today (no meet), or a meet's age-up
    // day.
    struct AgeDayChoice {
        std::optional<QUuid> meetID;
        QString title;
    };
    // "Today (Jan 2, 2027)", then every meet, the latest first, as "Summer
    // Invite · Jun 1, 2026" with its age-up day.
    std::vector<AgeDayChoice> ageDayChoices() const;
    // A meet picked, the picked day cleared; none counts on today.
    void setAgeMeetID(const std::optional<QUuid>& meetID);
    // A day the coach picks; it stands until a meet or today is picked.
    void setAgeDayPicked(const QDate& day);
    const std::optional<QDate>& pickedAgeDay() const { return m_pickedDay; }
    // The meet whose age-up day counts: the picked one while it exists;
    // until one is picked, the next meet from today on (the soonest); none
    // for today or a picked day.
    std::optional<QUuid> ageMeetID() const;
    // The day the age group is counted on, for a typed group as for a picked
    // one: the picked day, else the meet's age-up day (its start without
    // one), else today. With a group, a swimmer whose age is not known is
    // left out.
    QDateTime ageDay() const;
    // "Ages on Jun 1, 2026, the age-up day of Summer Invite", "Ages on
    // today, Jan 2, 2027" or "Ages on Mar 3, 2027".
    QString ageDayLine() const;
    // The clock that says what today is; the system's until set.
    void setClock(std::function<QDateTime()> clock);
    // Replaces the lineups; none found shows "Not enough times" through the
    // store's error alert.
    void build();
    const std::vector<RelayLineup>& lineups() const { return m_lineups; }

    QString emptyMessage() const;
    // "'A' relay — 1:52.31"
    static QString cardTitle(const RelayLineup& lineup);
    // The legs of a lineup, labelled by the current medley or free choice.
    std::vector<RelayLegTexts> legTexts(const RelayLineup& lineup) const;

    static QString emptyIcon() { return QStringLiteral("person.2.wave.2"); }
    static QString emptyTitle() { return QStringLiteral("Best relay explorer"); }

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& field, const T& value);

    StoreFace& m_store;
    std::optional<QUuid> m_teamID;
    Gender m_gender = Gender::female;
    Course m_course = Course::scy;
    qint64 m_distance = 200;
    bool m_medley = true;
    bool m_mixed = false;
    bool m_useSplits = true;
    std::optional<RelayAgeGroup> m_ageGroup;
    // Nothing picked: the default meet; a null ID: today.
    std::optional<std::optional<QUuid>> m_ageMeet;
    std::optional<QDate> m_pickedDay;
    std::function<QDateTime()> m_clock;
    std::vector<RelayLineup> m_lineups;
};

} // namespace qvl
