#pragma once

// The "Relay Builder" page without its widgets: for one team and one relay
// (gender or mixed, medley or free, distance, course) it builds the fastest
// A, B and C lineups from best individual times when asked. A what-if tool:
// nothing is stored and the database is never changed.

#include "analysis/relay_candidates.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

class DatabaseStore;
struct MeetEvent;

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
    explicit RelayBuilderModel(DatabaseStore& store, QObject* parent = nullptr);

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
    void setTeamID(const std::optional<QUuid>& id);
    void setGender(Gender gender);
    void setCourse(Course course);
    void setDistance(qint64 distance);
    void setMedley(bool medley);
    void setMixed(bool mixed);
    void setUseSplits(bool use);

    // When the page appears: the first team, unless one is chosen.
    void chooseFirstTeam();
    bool genderEnabled() const { return !m_mixed; }
    bool canBuild() const { return m_teamID.has_value(); }

    // The event the build searches for (never stored).
    MeetEvent relayEvent() const;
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

    DatabaseStore& m_store;
    std::optional<QUuid> m_teamID;
    Gender m_gender = Gender::female;
    Course m_course = Course::scy;
    qint64 m_distance = 200;
    bool m_medley = true;
    bool m_mixed = false;
    bool m_useSplits = true;
    std::vector<RelayLineup> m_lineups;
};

} // namespace qvl
