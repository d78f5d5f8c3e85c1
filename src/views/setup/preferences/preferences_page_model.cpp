/*
 * Reads and changes the settings behind the Preferences page. Getters read the open database's
 * preferences on each call and supply a fallback where a value is unset, so nothing is cached here
 * but the tab, the typing flag and the NISCA state. Setters of preferences hand a small change to
 * writePreferences, which drops it if it alters nothing and otherwise sends it to the store as an
 * undoable edit. The time format and the automatic backup settings go to the user defaults
 * instead, so they belong to the computer and not to a database. Steppers clamp to a range before
 * writing, and text fields are parsed first and refused if unusable.
 */
#include "views/setup/preferences/preferences_page_model.h"

#include "analysis/nisca_table.h"
#include "model/age_group_system.h"
#include "model/dates.h"
#include "model/dd_column.h"
#include "model/meet_scoring_settings.h"
#include "model/localization.h"
#include "model/meet_age_settings.h"
#include "model/reference_lists.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/edits/store_edits.h"
#include "platform/error.h"
#include "store/repairs/load_time_checks.h"
#include "store/store_presenter.h"
#include "store/history/typing_run.h"
#include "ui/file_dialog_folders.h"
#include "ui/number_field_format.h"
#include "ui/url_opener.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvl {

// The folder chooser is held as a function so that chooseFolder and chooseExchangeFolder share one
// path. It reads m_folderPanelParent when it runs, not now, so the parent can be set after
// construction; without one, the application's active window is used.
PreferencesPageModel::PreferencesPageModel(DatabaseStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_chooseFolder([this](const QString& title, const QString& start) {
          // A panel with a parent stays over the window it was asked from
          // and blocks only that window.
          QWidget* window = m_folderPanelParent ? m_folderPanelParent->window() : QApplication::activeWindow();
          const QString kind = QStringLiteral("folder");
          const QString chosen = QFileDialog::getExistingDirectory(
              window, title, FileDialogFolders::startFolder(kind, start), QFileDialog::ShowDirsOnly);
          // Qt returns an empty path when the dialog is cancelled. Turning it into nullopt keeps
          // callers from storing an empty folder, and returning here leaves the remembered folder
          // unchanged.
          if (chosen.isEmpty())
              return std::optional<QString>();
          FileDialogFolders::remember(kind, chosen);
          return std::optional<QString>(chosen);
      })
{
    refreshNISCAState();
}

// The doubled ampersand is Qt's way to show a plain "&" in a tab label; a single one would mark
// the next character as a shortcut. The ten titles sit at 0 to 9, the tags shownTab accepts.
QStringList PreferencesPageModel::tabTitles()
{
    return {QStringLiteral("General"),          QStringLiteral("Defaults"),        QStringLiteral("Age-Up"),
            QStringLiteral("Reports"),          QStringLiteral("Conversion"),      QStringLiteral("Custom Fields"),
            QStringLiteral("Folders && Fees"),  QStringLiteral("Meets && Diving"), QStringLiteral("Training"),
            QStringLiteral("Favorite Filters")};
}

// Stores the number without a range check, since shownTab does the mapping. Selecting the current
// tab again emits nothing.
void PreferencesPageModel::setTab(int tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT changed();
}

// Maps a tag outside 0 to 9 to the training tab: 9 gives Tab(9), while 10 or -1 gives training.
// The test must grow with the tabs, or a new one would show training.
PreferencesPageModel::Tab PreferencesPageModel::shownTab(int tag)
{
    return tag >= 0 && tag <= 9 ? Tab(tag) : training;
}

// Returns a reference into the live database, so its contents change with the next write. A caller
// that needs an earlier value after a write must copy it first.
const Preferences& PreferencesPageModel::preferences() const
{
    return m_store.db().preferences;
}

// `change` runs twice, first on a copy to see whether it alters anything and then on the database
// itself. It must therefore do nothing but set fields, and give the same result both times.
void PreferencesPageModel::writePreferences(const std::function<void(Preferences&)>& change)
{
    // A preference is the team's data as much as a record: a change of it,
    // made by a pick, a switch or a scroll, is taken back by Undo.
    const Preferences& stored = m_store.db().preferences;
    Preferences edited = stored;
    change(edited);
    // Picking the value already stored ends here, so it adds no Undo step.
    if (edited == stored)
        return;
    // Only a write made inside whileTyping gets a typing run, worked out from the preferences
    // before and after; a pick or a switch passes an empty text.
    const QString run = m_typing ? typingRunOf(QUuid(), stored, edited) : QString();
    (void)m_store.mutate(QStringLiteral("Edit Preferences"), [&](TeamDatabase& db) { change(db.preferences); }, run);
}

// Marks the writes made by `write` as typing. The earlier flag is put back rather than false, so a
// nested call does not end the typing of the outer one.
void PreferencesPageModel::whileTyping(const std::function<void()>& write)
{
    const bool was = std::exchange(m_typing, true);
    write();
    m_typing = was;
}

// The name belongs to the database and not to its preferences, so it bypasses writePreferences; it
// also leaves no Undo step, unlike the settings around it.
void PreferencesPageModel::setDatabaseName(const QString& name)
{
    (void)m_store.mutateWithoutUndo([&](TeamDatabase& db) { db.name = name; });
}

QList<PreferencesPageModel::TextChoice> PreferencesPageModel::timeFormatChoices()
{
    return {{QStringLiteral("Automatic"), QStringLiteral("auto")},
            {QStringLiteral("1:02.34"), QStringLiteral("point")},
            {QStringLiteral("1:02,34"), QStringLiteral("comma")}};
}

// Read from the user defaults, so the choice holds for every database opened on this computer. The
// fallback "auto" is also the stored text of the first choice above, which is thus selected until
// another is set.
QString PreferencesPageModel::timeFormat() const
{
    return UserDefaults::standard().stringValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("auto"));
}

void PreferencesPageModel::setTimeFormat(const QString& value)
{
    // The user defaults' change drops the cached decimal-mark decision, so
    // the next time text follows at once.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), value);
}

QString PreferencesPageModel::timeFormatCaption()
{
    return QStringLiteral("Automatic shows 1:02,34 when the app runs in German, or once a DSV file (German meets) has "
                          "been used on this computer.");
}

// A pointer to member lets one method serve the plain bool preferences. An optional one, such as
// attendanceMarkAllPresent, does not fit this type and has its own setter.
void PreferencesPageModel::setFlag(bool Preferences::*field, bool on)
{
    writePreferences([&](Preferences& p) { p.*field = on; });
}

void PreferencesPageModel::setPowerPointsTable(PowerPointsTable table)
{
    writePreferences([&](Preferences& p) { p.powerPointsTable = table; });
}

QList<std::pair<PowerPointsTable, QString>> PreferencesPageModel::powerPointsTables()
{
    return {{PowerPointsTable::ambrel, QStringLiteral("Ambrel Points")},
            {PowerPointsTable::fina, QStringLiteral("FINA / World Aquatics Points")},
            {PowerPointsTable::nisca, QStringLiteral("NISCA Power Points")}};
}

// The formulas, years and factors are fixed text, not read from the scoring tables, so a change to
// those tables needs a matching change here. The closing sentence is added for every table. The
// switch has no default: a new enumerator would show that sentence alone until it gets a case.
QString PreferencesPageModel::powerPointsCaption(PowerPointsTable table)
{
    QString description;
    switch (table) {
    case PowerPointsTable::ambrel:
        description = QStringLiteral(
            "Ambrel Points = 1000 \u00D7 (B \u00F7 T)\u00B3, rounded. T is the swim; yards swims, and events with no "
            "long-course base, are first converted to short-course meters with the Standard conversion. B is the "
            "World Aquatics points base time for the event (the world record: SCM 2025, LCM 2026) \u00D7 an age "
            "factor, the average gap between USA Swimming's 2024\u20132028 motivational AAAA times and those base "
            "times (boys / girls): 8 & under 1.746 / 1.569, 9\u201310 1.532 / 1.406, 11\u201312 1.343 / 1.261, "
            "13\u201314 1.216 / 1.182, 15\u201316 1.162 / 1.143, 17 & over (and age unknown) 1.133 / 1.133. About "
            "1000 = an AAAA swim for the age group. 25s use half the 50 base; mixed relays average the men's and "
            "women's bases. Diving isn't scored.");
        break;
    case PowerPointsTable::fina:
        description = QStringLiteral(
            "World Aquatics points = 1000 \u00D7 (B \u00F7 T)\u00B3 against the World Aquatics points base time for "
            "the event (short course 2025, long course 2026, mixed relays included); yards swims are converted to "
            "short-course meters first. Events with no World Aquatics base time (25s, long-course 100 IM) score 0.");
        break;
    case PowerPointsTable::nisca:
        description = QStringLiteral(
            "NISCA power points: the points of the slowest NISCA cut the time beats (yards; meters swims are "
            "converted to yards first). NISCA's table does not come with the program: until you import one, none is "
            "loaded and NISCA points are 0.");
        break;
    }
    return description + QStringLiteral(" Points saved on results by \u201CRecalculate power points\u201D in an "
                                        "earlier version used the old age-group table; run it again on a meet to "
                                        "replace them.");
}

// Legs count from 0 and ranks from 1. A leg beyond the stored list takes its own position: with an
// empty list, leg 2 has rank 3.
qint64 PreferencesPageModel::legRank(int leg) const
{
    const std::vector<qint64>& order = preferences().bestRelayOrder;
    if (leg >= 0 && size_t(leg) < order.size())
        return order[size_t(leg)];
    return leg + 1;
}

// Accepts legs 0 to 3 and ignores others, which keeps the index below within the padded list.
void PreferencesPageModel::setLegRank(int leg, qint64 rank)
{
    if (leg < 0 || leg > 3)
        return;
    writePreferences([&](Preferences& p) {
        std::vector<qint64>& order = p.bestRelayOrder;
        // Missing ranks are filled with the same value legRank shows for them, so padding changes
        // no other leg. With {2} stored, giving leg 2 rank 1 first pads to {2, 2, 3, 4} and then
        // yields {2, 2, 1, 4}.
        while (order.size() < 4)
            order.push_back(qint64(order.size()) + 1);
        order[size_t(leg)] = rank;
    });
}

namespace preferences_page_model {
namespace {

// These texts are the names the settings are saved under. Changing one would lose the choice made
// earlier and bring back the fallback.
const QString autoBackupEnabledKey = QStringLiteral("qvl.autoBackup.enabled");
const QString autoBackupIntervalKey = QStringLiteral("qvl.autoBackup.intervalMin");
const QString autoBackupKeepKey = QStringLiteral("qvl.autoBackup.keep");

} // namespace
} // namespace preferences_page_model

// The sum is clamped between 0 and maximumReminderDays, so a step past either end stays put and
// returns without a write. A step also pulls a stored number outside the range back in.
void PreferencesPageModel::stepBackupReminderDays(int steps)
{
    const qint64 shown = preferences().backupReminderDays;
    // The explicit type is needed because the literal 0 is an int, and std::clamp cannot deduce
    // one type from mixed arguments.
    const qint64 next = std::clamp<qint64>(shown + steps, 0, maximumReminderDays);
    if (next == shown)
        return;
    writePreferences([&](Preferences& p) { p.backupReminderDays = next; });
}

QString PreferencesPageModel::reminderLabel() const
{
    return localized(QStringLiteral("Remind me to back up every %1 days")).arg(preferences().backupReminderDays);
}

// The date goes through screenDateText; with no backup recorded, the line ends in "never".
QString PreferencesPageModel::lastBackupLine() const
{
    const std::optional<QDateTime>& last = preferences().lastBackup;
    return localized(QStringLiteral("Last backup: ")) + (last ? screenDateText(*last) : QStringLiteral("never"));
}

// Automatic backups count as on until the user turns them off, since a missing setting reads as
// true.
bool PreferencesPageModel::autoBackupOn() const
{
    return UserDefaults::standard().boolValue(preferences_page_model::autoBackupEnabledKey, true);
}

void PreferencesPageModel::setAutoBackupOn(bool on)
{
    UserDefaults::standard().setValue(preferences_page_model::autoBackupEnabledKey, on);
}

qint64 PreferencesPageModel::autoBackupMinutes() const
{
    return UserDefaults::standard().integerValue(preferences_page_model::autoBackupIntervalKey, 10);
}

// This goes straight to the user defaults, as do the other automatic backup setters, so Undo does
// not take it back and the database is not changed.
void PreferencesPageModel::setAutoBackupMinutes(qint64 minutes)
{
    UserDefaults::standard().setValue(preferences_page_model::autoBackupIntervalKey, minutes);
}

qint64 PreferencesPageModel::autoBackupKeep() const
{
    return UserDefaults::standard().integerValue(preferences_page_model::autoBackupKeepKey, 20);
}

void PreferencesPageModel::setAutoBackupKeep(qint64 count)
{
    UserDefaults::standard().setValue(preferences_page_model::autoBackupKeepKey, count);
}

// The list contains 10, the fallback of autoBackupMinutes, so a picker has a match before anything
// is stored. The keep choices below contain their fallback, 20, for the same reason.
QList<qint64> PreferencesPageModel::autoBackupMinuteChoices()
{
    return {5, 10, 15, 30, 60};
}

QList<qint64> PreferencesPageModel::autoBackupKeepChoices()
{
    return {10, 20, 50, 100};
}

QString PreferencesPageModel::autoBackupCaption()
{
    return QStringLiteral("While a database is changing, a snapshot (.qvlbak) goes to the Auto folder inside your "
                          "backups folder, and one more right after every import. The newest are kept, oldest removed "
                          "first. A database that has never been saved to a file is also kept on this computer until "
                          "you save it, and offered back the next time Quorvel opens.");
}

// fromLocalFile builds a file URL from the path, so characters such as "#" or "%" in a folder name
// stay part of the name instead of being parsed as URL syntax.
void PreferencesPageModel::showAutomaticBackups()
{
    openUrl(QUrl::fromLocalFile(m_store.autoBackupFolder()));
}

void PreferencesPageModel::setReportHeader1(const QString& text)
{
    writePreferences([&](Preferences& p) { p.reportHeader1 = text; });
}

void PreferencesPageModel::setReportHeader2(const QString& text)
{
    writePreferences([&](Preferences& p) { p.reportHeader2 = text; });
}

void PreferencesPageModel::setOfficialStatement(const QString& text)
{
    writePreferences([&](Preferences& p) { p.officialStatement = text; });
}

// QStringList::value returns an empty text for a position outside the list, so a short or empty
// list of names needs no test here.
QString PreferencesPageModel::customFieldName(int position) const
{
    return preferences().customFieldNames.value(position);
}

// Positions count from 0 but the user sees them from 1: position 0 reads "Custom field 1".
QString PreferencesPageModel::customFieldPlaceholder(int position)
{
    return QStringLiteral("Custom field %1").arg(position + 1);
}

// A position outside the fixed number of fields is ignored. The list may be shorter than that
// number, so it is first filled with empty names; without this, naming position 2 in a list of one
// would index past its end.
void PreferencesPageModel::setCustomFieldName(int position, const QString& text)
{
    if (position < 0 || position >= customFieldCount)
        return;
    writePreferences([&](Preferences& p) {
        QStringList names = p.customFieldNames;
        while (names.size() < customFieldCount)
            names.append(QString());
        names[position] = text;
        p.customFieldNames = names;
    });
}

ConversionSet PreferencesPageModel::conversionSet() const
{
    return preferences().effectiveConversionSet();
}

// The list is built once and lives until the program ends, so the returned reference stays valid
// for callers that keep it.
const QList<ConversionSet>& PreferencesPageModel::conversionSets()
{
    static const QList<ConversionSet> all{ConversionSet::standard, ConversionSet::ageGroup, ConversionSet::ncaa,
                                          ConversionSet::nfhs};
    return all;
}

void PreferencesPageModel::setConversionSet(ConversionSet set)
{
    writePreferences([&](Preferences& p) { p.setEffectiveConversionSet(set); });
}

QString PreferencesPageModel::conversionCaption()
{
    return QStringLiteral(
        "Standard = 1.11 yards\u2194SCM, 2% SCM\u2194LCM, 0.875 for 500/400 and 1000/800 free, 0.997 for 1650/1500 "
        "free \u2014 publicly documented factors that give the same converted times as Hy-Tek Meet Manager, and the "
        "rule Zephane seeds with and Harnel converts with. NFHS = the yards\u2194meters chart the NFHS publishes. "
        "NCAA = the LCM\u2192yards and SCM\u2192yards factors the NCAA publishes (yards\u2192meters uses them in "
        "reverse). Age Group = factor + turn-value method below. When NFHS or NCAA has no factor for an event or "
        "course, Standard is used.");
}

// NaN and infinity are refused before the write. A NaN is not even equal to itself, so a stored
// one could make an equality test like that in writePreferences see a change every time.
void PreferencesPageModel::setAgeGroupParameter(double AgeGroupConversion::*field, double value)
{
    if (!std::isfinite(value))
        return;
    writePreferences([&](Preferences& p) { p.ageGroupConversion.*field = value; });
}

// Returns false and keeps the stored value when the text is not a finite number in the given
// locale. A value equal to the stored one still returns true, although nothing is written.
bool PreferencesPageModel::setAgeGroupParameterText(double AgeGroupConversion::*field, const QString& text,
                                                    const QLocale& locale)
{
    const std::optional<double> value = parseDecimalField(text, locale);
    // The finite test is repeated here because setAgeGroupParameter ignores a bad value silently,
    // and this method would then report success for it.
    if (!value || !std::isfinite(*value))
        return false;
    setAgeGroupParameter(field, *value);
    return true;
}

void PreferencesPageModel::setUseTurnValues(bool on)
{
    writePreferences([&](Preferences& p) { p.ageGroupConversion.useTurnValues = on; });
}

AttendanceSession PreferencesPageModel::attendanceDefaultSession() const
{
    return preferences().effectiveAttendanceSession();
}

void PreferencesPageModel::setAttendanceDefaultSession(AttendanceSession session)
{
    writePreferences([&](Preferences& p) { p.attendanceDefaultSession = session; });
}

// An unset preference reads as on. Storing false is therefore different from storing nothing,
// which is why the value is optional.
bool PreferencesPageModel::attendanceMarkAllPresent() const
{
    return preferences().attendanceMarkAllPresent.value_or(true);
}

void PreferencesPageModel::setAttendanceMarkAllPresent(bool on)
{
    writePreferences([&](Preferences& p) { p.attendanceMarkAllPresent = on; });
}

QStringList PreferencesPageModel::trainingLevels()
{
    return {QStringLiteral("10 & Under"),  QStringLiteral("11-12"),   QStringLiteral("13-14"),
            QStringLiteral("High School"), QStringLiteral("College"), QStringLiteral("Masters")};
}

QString PreferencesPageModel::practiceTrainingLevel() const
{
    return preferences().effectivePracticeTrainingLevel();
}

void PreferencesPageModel::setPracticeTrainingLevel(const QString& level)
{
    writePreferences([&](Preferences& p) { p.practiceTrainingLevel = level; });
}

// 90 minutes stands in while nothing is stored. The label and the stepper both start from this
// method, so they agree on the number shown.
qint64 PreferencesPageModel::practiceDefaultMinutes() const
{
    return preferences().practiceDefaultMinutes.value_or(90);
}

// Each step moves the length by practiceMinutesStep. With nothing stored, the first step counts
// from 90 and stores the result, after which the fallback no longer applies.
void PreferencesPageModel::stepPracticeMinutes(int steps)
{
    const qint64 shown = practiceDefaultMinutes();
    // A stored length outside the range is shown as it is; a step brings it
    // inside.
    const qint64 next = std::clamp(shown + steps * practiceMinutesStep, minimumPracticeMinutes,
                                   maximumPracticeMinutes);
    if (next == shown)
        return;
    writePreferences([&](Preferences& p) { p.practiceDefaultMinutes = next; });
}

QString PreferencesPageModel::practiceLengthLabel() const
{
    return QStringLiteral("Default practice length: %1 min").arg(practiceDefaultMinutes());
}

// Falls back to scy without storing it, so the preference stays unset until the user picks a
// course.
Course PreferencesPageModel::practiceCourse() const
{
    return preferences().practiceCourse.value_or(Course::scy);
}

void PreferencesPageModel::setPracticeCourse(Course course)
{
    writePreferences([&](Preferences& p) { p.practiceCourse = course; });
}

// As with attendance, an unset value means on, and only a stored false turns it off.
bool PreferencesPageModel::stopwatchKeepSwims() const
{
    return preferences().stopwatchKeepSwims.value_or(true);
}

void PreferencesPageModel::setStopwatchKeepSwims(bool on)
{
    writePreferences([&](Preferences& p) { p.stopwatchKeepSwims = on; });
}

void PreferencesPageModel::setAutoAgeUpToToday(bool on)
{
    writePreferences([&](Preferences& p) { p.autoAgeUpToToday = on; });
}

// An invalid date is dropped, so the last valid one stays in use by ageUpAllAthletesNow.
void PreferencesPageModel::setSystemAgeUpDate(const QDateTime& date)
{
    if (!date.isValid())
        return;
    writePreferences([&](Preferences& p) { p.systemAgeUpDate = date; });
}

// Recomputes the ages as one undoable edit named "Age Up". If the store refuses the change, it
// returns before the message, so the user is not told of an update that did not happen.
void PreferencesPageModel::ageUpAllAthletesNow()
{
    // The date is copied, not referenced, because it is used inside the edit of the database it
    // comes from and again in the message afterwards.
    const QDateTime asOf = preferences().systemAgeUpDate;
    if (!m_store.mutate(QStringLiteral("Age Up"), [&](TeamDatabase& db) { ageUpAthletes(db, std::nullopt, asOf); }))
        return;
    m_store.postMessage(QStringLiteral("Ages updated"),
                        localized(QStringLiteral("Ages recomputed as of ")) + screenDateText(asOf));
}

const QList<std::pair<AgeUpMode, QString>>& PreferencesPageModel::meetAgeUpModes()
{
    static const QList<std::pair<AgeUpMode, QString>> modes{
        {AgeUpMode::meetStart, QStringLiteral("Meet Start Date")},
        {AgeUpMode::meetEnd, QStringLiteral("Meet End Date")},
        {AgeUpMode::specificDate, QStringLiteral("Specific Age-Up Date")},
    };
    return modes;
}

// The mode and the specific date are stored separately. Switching the mode does not touch the
// date, so a date entered earlier is still there when the user returns to it.
void PreferencesPageModel::setMeetAgeUpMode(AgeUpMode mode)
{
    writePreferences([&](Preferences& p) { p.meetAgeUpMode = mode; });
}

// Passing nullopt clears the date. No validity test is made here, unlike in setSystemAgeUpDate.
void PreferencesPageModel::setMeetAgeUpDate(const std::optional<QDateTime>& date)
{
    writePreferences([&](Preferences& p) { p.meetAgeUpDate = date; });
}

QList<TeamType> PreferencesPageModel::teamTypes()
{
    return {TeamType::ageGroup, TeamType::college, TeamType::highSchool, TeamType::masters, TeamType::recreation};
}

QList<RegistrationType> PreferencesPageModel::registrationTypes()
{
    return {RegistrationType::uss,  RegistrationType::other, RegistrationType::australia, RegistrationType::bcssa,
            RegistrationType::nzsf, RegistrationType::ssa,   RegistrationType::uk};
}

namespace preferences_page_model {
namespace {

QList<PreferencesPageModel::TextChoice> referenceChoices(const QString& none,
                                                          const std::vector<ReferenceEntry>& entries)
{
    QList<PreferencesPageModel::TextChoice> out{{none, QString()}};
    for (const ReferenceEntry& entry : entries)
        out.append({entry.code + QStringLiteral(" \u2014 ") + entry.name, entry.code});
    return out;
}

} // namespace
} // namespace preferences_page_model

QList<PreferencesPageModel::TextChoice> PreferencesPageModel::lscChoices()
{
    return preferences_page_model::referenceChoices(QStringLiteral("None"), lscReferenceList());
}

QList<PreferencesPageModel::TextChoice> PreferencesPageModel::stateChoices()
{
    return preferences_page_model::referenceChoices(QStringLiteral("\u2014"), stateReferenceList());
}

// With the stored count at maximumLanes, a step up is clamped back to the same number and returns
// without an Undo step. A stored count outside the limits is brought inside by the first step that
// changes it.
void PreferencesPageModel::stepDefaultLanes(int steps)
{
    const qint64 shown = preferences().defaultLanes;
    const qint64 next = std::clamp(shown + steps, minimumLanes, maximumLanes);
    if (next == shown)
        return;
    writePreferences([&](Preferences& p) { p.defaultLanes = next; });
}

QString PreferencesPageModel::defaultLanesLabel() const
{
    return localized(QStringLiteral("Default lanes: %1")).arg(preferences().defaultLanes);
}

// ----- Folders & Fees ---------------------------------------------------------------------

void PreferencesPageModel::setFolder(QString Preferences::*field, const QString& path)
{
    // The pointer to member picks which folder preference is written, so the folders held as plain
    // texts share this method. The exchange folder is optional and has its own setter.
    writePreferences([&](Preferences& p) { p.*field = path; });
}

void PreferencesPageModel::chooseFolder(QString Preferences::*field, const QString& title)
{
    // The folder now stored is passed as the place to start. A cancelled dialog gives nullopt, and
    // the stored folder stays.
    const std::optional<QString> chosen = m_chooseFolder(title, preferences().*field);
    if (chosen)
        setFolder(field, *chosen);
}

QString PreferencesPageModel::currencyText(double amount, const QLocale& locale)
{
    // The C locale (no language set, as under a bare "LANG=C") writes the
    // sign after the number; the interface is English then, so dollars are
    // written as English writes them.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(amount, QStringLiteral("$"));
    // The dollar sign replaces the locale's own currency symbol, while the locale still decides
    // its place and the decimal mark: 12.5 reads "$12.50" in US English, but has a comma and a
    // trailing sign in German. setFeeText removes the sign again when the text is read back.
    return locale.toCurrencyString(amount, QStringLiteral("$"));
}

// Accepts what currencyText writes as well as a bare number: "US$ 12.50" loses its sign, is
// trimmed to "12.50" and is stored as 12.5. Text that leaves no finite number returns false and
// keeps the old fee.
bool PreferencesPageModel::setFeeText(double Preferences::*field, const QString& text, const QLocale& locale)
{
    QString number = text;
    // The longer form goes first. Removing "$" before it would leave the letters "US" in front of
    // the number, and parsing would fail.
    number.remove(QStringLiteral("US$"));
    number.remove(QStringLiteral("USD"));
    number.remove(QLatin1Char('$'));
    // Locales may put a no-break space or a narrow no-break space between number and sign, or
    // between groups of digits. Both are removed wherever they stand, because trimming reaches
    // only the ends.
    number.remove(QChar(0x00A0));
    number.remove(QChar(0x202F));
    number = number.trimmed();
    const std::optional<double> value = parseDecimalField(number, locale);
    if (!value || !std::isfinite(*value))
        return false;
    writePreferences([&](Preferences& p) { p.*field = *value; });
    return true;
}

} // namespace qvl
