#pragma once

// The Preferences page without widgets: its ten tabs, and the ways its
// controls write. The database's settings are written at once with no undo
// step: a control of the whole record reads the preferences as they are now,
// changes one field of a copy and writes the copy back; a per-field control
// sets its one field. Showing a tab writes nothing. Main thread only.

#include "model/attendance.h"
#include "model/ncaa_division.h"
#include "model/scoring_format.h"
#include "model/preferences.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace qvl {

class DatabaseStore;

class PreferencesPageModel : public QObject {
    Q_OBJECT
public:
    enum Tab {
        general = 0,
        defaults = 1,
        ageUp = 2,
        reports = 3,
        conversion = 4,
        customFields = 5,
        foldersAndFees = 6,
        meetsAndDiving = 7,
        training = 8,
        favoriteFilters = 9,
    };

    // A picker's choice: the text shown and the text stored.
    struct TextChoice {
        QString text;
        QString value;
        bool operator==(const TextChoice&) const = default;
    };

    explicit PreferencesPageModel(DatabaseStore& store, QObject* parent = nullptr);

    DatabaseStore& store() const { return m_store; }

    // The tab titles in order, as written on the switch ("&&" for "&").
    static QStringList tabTitles();
    int tab() const { return m_tab; }
    void setTab(int tab);
    // The tab shown for the tag: a tag outside 0 … 9 shows Training.
    static Tab shownTab(int tag);

    const Preferences& preferences() const;
    // The write of a preference: `change` made to the stored preferences as
    // one undo step ("Edit Preferences"); a change that leaves them as they
    // are records nothing. The keystrokes of one typed preference make one
    // step while its field keeps the focus.
    void writePreferences(const std::function<void(Preferences&)>& change);
    // Runs `write` as typing: the writes it makes continue the run of
    // typing in the same preference.
    void whileTyping(const std::function<void()>& write);

    // ----- General: database and display -----
    // The database's name, written without an undo step.
    void setDatabaseName(const QString& name);
    // The time format of this computer ("auto", "point", "comma") with its
    // choices' texts; writing it drops the decimal-mark decision at once.
    static QList<TextChoice> timeFormatChoices();
    QString timeFormat() const;
    void setTimeFormat(const QString& value);
    static QString timeFormatCaption();

    // ----- General: best times, entries and power points -----
    void setFlag(bool Preferences::*field, bool on);
    void setPowerPointsTable(PowerPointsTable table);
    static QList<std::pair<PowerPointsTable, QString>> powerPointsTables();
    // The chosen table's description and the note on rescoring.
    static QString powerPointsCaption(PowerPointsTable table);
    // The shared NISCA table's size and origin, as last read.
    qint64 niscaCount() const { return m_niscaCount; }
    bool niscaImported() const { return m_niscaImported; }
    void refreshNISCAState();
    // The status line; `warning` when no table is loaded.
    QString niscaStatus(bool* warning = nullptr) const;
    // The note under the NISCA row: how to import a table.
    QString niscaNote() const;
    // Asks for a file, reads it (UTF-8, else Latin-1) and imports it; the
    // outcome is reported through the store.
    void importNISCATable();
    // Asks first, then deletes the imported table; no table is loaded after
    // it. True when the table was removed.
    bool removeImportedNISCATable();
    // Reads text from a table file: at most the table's size limit, strict
    // UTF-8, else Latin-1. None when the file cannot be read or is too big.
    static std::optional<QString> readTableFile(const QString& path);
    // The rank shown for a leg (0 … 3), and its write (the list padded to
    // four first, longer lists keep their tail).
    qint64 legRank(int leg) const;
    void setLegRank(int leg, qint64 rank);

    // ----- General: backups -----
    static constexpr qint64 maximumReminderDays = 60;
    // One day more or fewer, within 0 … 60.
    void stepBackupReminderDays(int steps);
    // "Remind me to back up every 7 days".
    QString reminderLabel() const;
    // "Last backup: Mar 1, 2024", or "Last backup: never".
    QString lastBackupLine() const;
    // This computer's automatic backups.
    bool autoBackupOn() const;
    void setAutoBackupOn(bool on);
    qint64 autoBackupMinutes() const;
    void setAutoBackupMinutes(qint64 minutes);
    qint64 autoBackupKeep() const;
    void setAutoBackupKeep(qint64 count);
    static QList<qint64> autoBackupMinuteChoices();
    static QList<qint64> autoBackupKeepChoices();
    static QString autoBackupCaption();
    // Opens the "Auto" folder of the backups (made when missing).
    void showAutomaticBackups();

    // ----- Reports and Custom Fields -----
    void setReportHeader1(const QString& text);
    void setReportHeader2(const QString& text);
    void setOfficialStatement(const QString& text);
    static constexpr int customFieldCount = 8;
    // The name at a position, empty past the stored list.
    QString customFieldName(int position) const;
    static QString customFieldPlaceholder(int position);
    // Fills the list up to eight names and sets the one at `position`;
    // names past the eighth stay.
    void setCustomFieldName(int position, const QString& text);

    // ----- Conversion -----
    ConversionSet conversionSet() const;
    static const QList<ConversionSet>& conversionSets();
    void setConversionSet(ConversionSet set);
    static QString conversionCaption();
    // A parameter of the age-group set, and the same from typed text read in
    // `locale`: text that is not a finite number leaves it (false).
    void setAgeGroupParameter(double AgeGroupConversion::*field, double value);
    bool setAgeGroupParameterText(double AgeGroupConversion::*field, const QString& text, const QLocale& locale);
    void setUseTurnValues(bool on);

    // ----- Training (each field shows its fallback while unset) -----
    AttendanceSession attendanceDefaultSession() const;
    void setAttendanceDefaultSession(AttendanceSession session);
    bool attendanceMarkAllPresent() const;
    void setAttendanceMarkAllPresent(bool on);
    static QStringList trainingLevels();
    // "College" for a college default team type, else "High School".
    QString practiceTrainingLevel() const;
    void setPracticeTrainingLevel(const QString& level);
    qint64 practiceDefaultMinutes() const;
    static constexpr qint64 minimumPracticeMinutes = 30;
    static constexpr qint64 maximumPracticeMinutes = 240;
    static constexpr qint64 practiceMinutesStep = 5;
    // One step up or down from the length shown, within 30 … 240.
    void stepPracticeMinutes(int steps);
    // "Default practice length: 90 min".
    QString practiceLengthLabel() const;
    Course practiceCourse() const;
    void setPracticeCourse(Course course);
    bool stopwatchKeepSwims() const;
    void setStopwatchKeepSwims(bool on);

    // ----- Defaults -----
    static QList<TeamType> teamTypes();
    static QList<RegistrationType> registrationTypes();
    // "None" (stored as ""), then "CODE — Name" for each LSC.
    static QList<TextChoice> lscChoices();
    // "—" (stored as ""), then "CODE — Name" for each state.
    static QList<TextChoice> stateChoices();
    static constexpr qint64 minimumLanes = 4;
    static constexpr qint64 maximumLanes = 12;
    // One lane more or fewer, within 4 … 12.
    void stepDefaultLanes(int steps);
    // "Default lanes: 6".
    QString defaultLanesLabel() const;

    // ----- Meets & Diving -----
    // Where a folder row's "Choose…" asks for a folder: the panel's title and
    // the folder it opens in; none when cancelled.
    using FolderChooser = std::function<std::optional<QString>(const QString& title, const QString& start)>;
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // The window the default folder panel opens over: the window of
    // `widget` (held weakly); none, the active window.
    void setFolderPanelParent(QWidget* widget) { m_folderPanelParent = widget; }
    // The built-in systems as (id, name); the one shown is the database's.
    static QList<TextChoice> ageGroupSystemChoices();
    QString shownAgeGroupSystemID() const;
    // The shown system's summary, and "Age-up rule: …".
    QString ageGroupSystemSummary() const;
    QString ageGroupSystemRuleCaption() const;
    void setDefaultAgeGroupSystemID(const QString& id);
    // "Not scored" (none), then every format with its points tables.
    static QList<std::pair<std::optional<ScoringFormat>, QString>> scoringChoices();
    static QString scoringChoiceLabel(ScoringFormat format);
    // "Not scored" unsets the field.
    void setDefaultScoringFormat(const std::optional<ScoringFormat>& format);
    // Division I unless "D2" or "D3" is stored.
    NCAADivision ncaaDivision() const;
    // The one undoable setting here ("Set Default NCAA Division").
    void setNCAADivision(NCAADivision division);
    static QList<TextChoice> ddColumnChoices();
    // The column dive sheets use; a stored text none of the choices holds
    // is shown as it is (no choice matches it).
    QString shownDDColumn() const;
    void setDDColumn(const QString& column);
    static QList<TextChoice> exchangeFormatChoices();
    QString shownExchangeFormat() const;
    void setExchangeFormat(const QString& format);
    QString exchangeFolder() const;
    void setExchangeFolder(const QString& path);
    // The folder panel; a chosen folder is stored, a cancel changes nothing.
    void chooseExchangeFolder();
    static QString exchangeCaption();

    // ----- Folders & Fees -----
    // A folder row: the path written through the whole record; "Choose…"
    // stores the folder chosen, a cancel changes nothing.
    void setFolder(QString Preferences::*field, const QString& path);
    void chooseFolder(QString Preferences::*field, const QString& title);
    // A fee in US dollars in the layout of `locale` ("$12.50", "12,50 $").
    static QString currencyText(double amount, const QLocale& locale);
    // Typed fee text: "$", "US$", "USD" and spaces dropped, then read as a
    // number of `locale`; text that does not read leaves the fee (false).
    bool setFeeText(double Preferences::*field, const QString& text, const QLocale& locale);

    // ----- Age-Up -----
    void setAutoAgeUpToToday(bool on);
    void setSystemAgeUpDate(const QDateTime& date);
    // Every athlete's age recomputed as of the stored age-up date, as one
    // edit ("Age Up", recorded also when no age changes), then the toast.
    void ageUpAllAthletesNow();
    static const QList<std::pair<AgeUpMode, QString>>& meetAgeUpModes();
    void setMeetAgeUpMode(AgeUpMode mode);
    // The specific date shows only in that mode.
    bool showsMeetAgeUpDate() const { return preferences().meetAgeUpMode == AgeUpMode::specificDate; }
    void setMeetAgeUpDate(const std::optional<QDateTime>& date);

Q_SIGNALS:
    void changed();

private:
    DatabaseStore& m_store;
    int m_tab = 0;
    bool m_typing = false;
    FolderChooser m_chooseFolder;
    QPointer<QWidget> m_folderPanelParent;
    qint64 m_niscaCount = 0;
    bool m_niscaImported = false;
};

} // namespace qvl
