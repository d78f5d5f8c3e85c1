/*
 * Keeps one data window in step with the user defaults and the open database. After construction,
 * changes go through setWindow, which compares, saves and then announces. attach subscribes to the
 * database store, whose signals lead through refreshLater to a recomputed team season and, after a
 * switch of database, to the one-time judgement of its seasons of swims. The current interval and
 * label are worked out from the clock at each call, so they can move on with time without a
 * signal.
 */
#include "ui/data_window_store.h"

#include "model/dates.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace qvl {

namespace {

// These names are how saved settings are found again; renaming one would leave the value stored
// under the old name unread.
const QString kindKey = QStringLiteral("data.window");
const QString startKey = QStringLiteral("data.window.start");
const QString endKey = QStringLiteral("data.window.end");
const QString monthKey = QStringLiteral("data.seasonStartMonth");
const QString dayKey = QStringLiteral("data.seasonStartDay");
const QString defaultedKey = QStringLiteral("data.window.defaultedDatabases");
constexpr qsizetype maxDefaultedDatabases = 200;

} // namespace

DataWindowStore::DataWindowStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock([] { return QDateTime::currentDateTime(); })
{
    // now() calls m_clock, so the initializer list has to set the clock first. A clock given later
    // through setClock does not change the defaults made here.
    m_window = DataWindow::makeDefault(now());
    if (const auto kind = enumFromRaw<DataWindowKind>(m_defaults.stringValue(kindKey)))
        m_window.kind = *kind;
    if (const auto start = parseLenientDate(m_defaults.stringValue(startKey)))
        m_window.customStart = *start;
    if (const auto end = parseLenientDate(m_defaults.stringValue(endKey)))
        m_window.customEnd = *end;
    // The fallback 0 lies outside 1 to 12, so a missing month fails the check and leaves the
    // default in place; the day below works the same way.
    const qint64 month = m_defaults.integerValue(monthKey, 0);
    if (month >= 1 && month <= 12)
        m_window.seasonStartMonth = month;
    const qint64 day = m_defaults.integerValue(dayKey, 0);
    if (day >= 1 && day <= 31)
        m_window.seasonStartDay = day;
}

void DataWindowStore::setWindow(const DataWindow& window)
{
    // This check also ends any loop in which a listener of windowChanged sets the same window
    // again.
    if (window == m_window)
        return;
    // The new window is in place and saved before the signal, because listeners read it back
    // through window() and currentLabel().
    m_window = window;
    save();
    Q_EMIT windowChanged();
}

void DataWindowStore::save()
{
    // All five values are written on every change, so custom dates prepared under another kind are
    // kept too.
    m_defaults.setValue(kindKey, rawValue(m_window.kind));
    m_defaults.setValue(startKey, isoDayString(m_window.customStart));
    m_defaults.setValue(endKey, isoDayString(m_window.customEnd));
    m_defaults.setValue(monthKey, m_window.seasonStartMonth);
    m_defaults.setValue(dayKey, m_window.seasonStartDay);
}

std::optional<DateInterval> DataWindowStore::currentInterval() const
{
    return m_window.interval(now(), m_teamSeason);
}

QString DataWindowStore::currentLabel() const
{
    return m_window.label(now(), m_teamSeason);
}

std::optional<QDateTime> DataWindowStore::windowEndDate() const
{
    if (m_window.kind != DataWindowKind::season && m_window.kind != DataWindowKind::custom)
        return std::nullopt;
    // An interval can be absent, and that is passed on as no end date instead of being read.
    const std::optional<DateInterval> span = currentInterval();
    if (!span)
        return std::nullopt;
    return span->end;
}

void DataWindowStore::refreshTeamSeason(const TeamDatabase& database)
{
    const std::optional<DateInterval> season = teamSeasonOf(database.teams, now());
    if (season == m_teamSeason)
        return;
    m_teamSeason = season;
    Q_EMIT teamSeasonChanged();
}

void DataWindowStore::attach(StoreFace* store)
{
    m_database = store;
    // Dropping the old connections first keeps an earlier store from driving this object, and
    // keeps a second attach to the same store from reacting twice.
    for (const QMetaObject::Connection& c : std::as_const(m_observers))
        disconnect(c);
    m_observers.clear();
    if (!store)
        return;
    // Done directly, so the season and the default are already settled when attach returns.
    refreshTeamSeason(store->db());
    applyThreeYearDefault();

    // Both reactions run on a later turn of the event loop, after the change
    // that caused them.
    m_observers << connect(store, &StoreFace::databaseSwitched, this, [this] { refreshLater(true); });
    m_lastTeams = store->db().teams;
    m_observers << connect(store, &StoreFace::databaseChanged, this, [this] {
        // databaseChanged does not say what changed, so the teams are compared with the last copy,
        // and edits that leave them alone recompute nothing. Such edits never apply the default;
        // only a switch does.
        if (!m_database || m_database->db().teams == m_lastTeams)
            return;
        m_lastTeams = m_database->db().teams;
        refreshLater(false);
    });
    // The subscription delivers the current teams once.
    refreshLater(false);
}

void DataWindowStore::refreshLater(bool applyDefault)
{
    // The timer is bound to this object and does not fire once it is destroyed. The database is
    // read when the timer fires, and it may be gone by then, hence the check inside.
    QTimer::singleShot(0, this, [this, applyDefault] {
        if (!m_database)
            return;
        refreshTeamSeason(m_database->db());
        if (applyDefault)
            applyThreeYearDefault();
    });
}

std::optional<QString> DataWindowStore::defaultedDatabaseKey(const TeamDatabase& database, const QString& currentPath)
{
    if (database.databaseID)
        return database.databaseID->toString(QUuid::WithoutBraces).toUpper();
    // The path is made absolute and cleaned so that different spellings of it, such as "a/../b"
    // and "b", give one key.
    if (!currentPath.isEmpty())
        return QDir::cleanPath(QFileInfo(currentPath).absoluteFilePath());
    // A database called Club created at second 1000 gets "Club|1000". One without ID, path,
    // athletes or results gets no key and so is not recorded as judged.
    if (!database.athletes.isEmpty() || !database.results.isEmpty())
        return database.name + QLatin1Char('|') + QString::number(database.createdAt.toSecsSinceEpoch());
    return std::nullopt;
}

void DataWindowStore::applyThreeYearDefault()
{
    if (!m_database)
        return;
    const TeamDatabase& database = m_database->db();
    const std::optional<QString> key = defaultedDatabaseKey(database, m_database->currentPath());
    if (!key)
        return;
    // Looked up before the swims are counted, so a database already judged costs no count.
    QStringList judged = m_defaults.stringListValue(defaultedKey);
    if (judged.contains(*key))
        return;
    const qint64 seasons = seasonsOfSwims(database, m_window.seasonStartMonth, m_window.seasonStartDay);
    // Without swims there is nothing to judge yet; an import may add them.
    if (seasons == 0)
        return;
    // Makes room by dropping the oldest entries: with 200 stored, mid(1) keeps the last 199, and
    // the append below brings the list back to 200.
    if (judged.size() >= maxDefaultedDatabases)
        judged = judged.mid(judged.size() - (maxDefaultedDatabases - 1));
    // Recorded before the test of the kind, so the database counts as judged even when nothing is
    // switched. Someone who later goes back to all time is not overruled. With 3 seasons, or with
    // 5 under a custom window, the key is stored and the window stays.
    judged.append(*key);
    m_defaults.setValue(defaultedKey, judged);
    if (seasons < 4 || m_window.kind != DataWindowKind::all)
        return;
    // Changed on a copy, because setWindow compares with m_window and would neither save nor
    // announce an edit made there directly.
    DataWindow window = m_window;
    window.kind = DataWindowKind::past3Years;
    setWindow(window);
    m_database->postMessage(QStringLiteral("Showing the past 3 years"),
                            QStringLiteral("This database holds ") + QString::number(seasons)
                                + QStringLiteral(" seasons of swims, so lists show the past 3 years. Change it under "
                                                 "Setup ▸ Preferences ▸ Show data from, or with the \"Showing\" menu "
                                                 "on each page."));
}

} // namespace qvl
