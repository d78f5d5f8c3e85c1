#pragma once

// The one data window of the application: kept in the user defaults of this
// computer, shared by every page, following the database that is open.
//
// Assigning a different window saves it at once (the five "data.window…" and
// "data.season…" keys); an equal one writes nothing. Once attached to the
// database store, the team season follows the open database's teams, and a
// database opened for the first time with swims from four or more seasons
// switches an "All time" window to the past three years, once per database.
// Main thread only.

#include "store/store_face.h"
#include "ui/data_window.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace qvl {

class UserDefaults;

class DataWindowStore : public QObject {
    Q_OBJECT
public:
    // Reads the stored window over the default one; values that are missing,
    // unreadable or out of range are ignored one by one.
    explicit DataWindowStore(UserDefaults& defaults, QObject* parent = nullptr);

    const DataWindow& window() const { return m_window; }
    void setWindow(const DataWindow& window);
    const std::optional<DateInterval>& teamSeason() const { return m_teamSeason; }

    // As of now: the span (none for all time), its label, and its end for
    // the season and custom kinds (none for the others).
    std::optional<DateInterval> currentInterval() const;
    QString currentLabel() const;
    std::optional<QDateTime> windowEndDate() const;

    // Follows the store's database from now on; attaching again replaces the
    // earlier link.
    void attach(StoreFace* store);
    StoreFace* database() const { return m_database; }

    // Recomputes the team season from the database as of now; announces it
    // only when it changed.
    void refreshTeamSeason(const TeamDatabase& database);
    // Judges the attached store's database once (see above).
    void applyThreeYearDefault();

    // The key under which a database is judged once: its database ID, else
    // its file's path, else (when it holds athletes or results) its name, "|"
    // and the whole seconds of its creation; none otherwise.
    static std::optional<QString> defaultedDatabaseKey(const TeamDatabase& database, const QString& currentPath);

    // The moment "now" (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }

Q_SIGNALS:
    void windowChanged();
    void teamSeasonChanged();

private:
    void save();
    void refreshLater(bool applyDefault);

    UserDefaults& m_defaults;
    DataWindow m_window;
    std::optional<DateInterval> m_teamSeason;
    QPointer<StoreFace> m_database;
    QList<QMetaObject::Connection> m_observers;
    QList<Team> m_lastTeams;
    std::function<QDateTime()> m_clock;
};

} // namespace qvl
