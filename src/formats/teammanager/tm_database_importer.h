#pragma once

// The TEAM MANAGER import's small types and pure helpers: the options the
// user picks and the meet-date test made from them, the summary the import
// hands back, the keys and the relay record it gathers results by, the table
// loader that applies the meet selection, the field accessor, and the readers
// that turn TEAM MANAGER texts into values. The import run itself builds on
// these.

#include "formats/teammanager/mdb_reader.h"
#include "model/enums.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace qvl {

class TMDatabaseImporter {
public:
    struct Options {
        bool importAthletes = true;
        bool importMeets = true;
        bool importResults = true;
        bool importEntries = true;
        bool importRecords = true;
        bool importStandards = true;
        // Also the other reference and training tables.
        bool importCodes = true;
        // When not empty, only the team with this code (ignoring case).
        QString onlyTeamCode;
        bool mergeExisting = true;
        std::optional<QDateTime> meetsFrom;
        std::optional<QDateTime> meetsTo;
        bool onlyAthletesInRange = false;

        bool hasDateRange() const { return meetsFrom.has_value() || meetsTo.has_value(); }
        bool operator==(const Options&) const = default;
    };

    struct Summary {
        qint64 teams = 0;
        qint64 athletes = 0;
        qint64 meets = 0;
        qint64 events = 0;
        qint64 results = 0;
        qint64 relays = 0;
        qint64 entries = 0;
        qint64 records = 0;
        qint64 standards = 0;
        qint64 codes = 0;
        qint64 diving = 0;
        qint64 divingEvents = 0;
        QStringList notes;
        // The run stopped before it finished (or never started): the database
        // it was handed is as it came, and there is nothing to apply.
        bool stopped = false;

        bool operator==(const Summary&) const = default;
    };

    // One athlete's swim in one event of one meet.
    struct IndKey {
        QUuid meet;
        std::optional<QUuid> event;
        QUuid athlete;
        bool operator==(const IndKey&) const = default;
    };

    // One relay team of one event of one meet; the letter is compared exactly.
    struct RelKey {
        QUuid meet;
        std::optional<QUuid> event;
        std::optional<QUuid> team;
        QString letter;
        bool operator==(const RelKey&) const = default;
    };

    // A relay as gathered from the RELAY table before it becomes a result.
    struct TMRelay {
        QString meet;
        std::optional<QUuid> team;
        QString letter;
        QList<std::optional<QUuid>> legs;
        Gender gender = Gender::male;
        qint64 distance = 0;
        Stroke stroke = Stroke::free;
        std::pair<qint64, qint64> ages{0, 109};
        QList<double> reactions;

        // The legs taken as swimmers: at most the first six.
        QList<std::optional<QUuid>> swimmers() const { return legs.mid(0, 6); }
    };

    using DateTest = std::function<bool(const QDateTime&)>;

    // Every moment from the start of `meetsFrom`'s day up to (not including)
    // the start of the day after `meetsTo`, in local time; an open end
    // bounds nothing.
    static DateTest meetDateFilter(const Options& options);
    // How many of the dates pass the meet-date test of those two days.
    static qsizetype countMeets(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to,
                                const QList<QDateTime>& dates);

    // --- Reading tables ------------------------------------------------------

    // `tables` maps canonical (upper-case) table names to the names in the
    // file.
    TMDatabaseImporter(MDBReader& reader, QMap<QString, QString> tables);

    // The table under its canonical name; none when the file lacks it or it
    // can't be read. With a meet selection, the tables that name a meet are
    // read once, keeping only the selected meets' rows. A table too large to
    // read adds a note to the summary.
    std::optional<MDBTable> loadTable(const QString& canonicalName);

    // The field of a row under the first of `aliases` (any letter case) that
    // the table has, "" when it has none; trimmed when it starts or ends with
    // a space or a tab.
    static QString value(const QStringList& row, const QStringList& aliases, const QHash<QString, qsizetype>& index);

    std::optional<QSet<QString>> selectedMeetNumbers;
    QMap<QString, QString> meetColumnByTable;
    std::map<QString, MDBTable> tableCache;
    Summary summary;

    // --- Field readers -------------------------------------------------------

    // The trimmed text as a finite decimal number in the C locale (sign,
    // digits, point, exponent; no hexadecimal, "nan" or "inf"); none otherwise.
    static std::optional<double> readNumber(const QString& text);

    static bool flagValue(const QString& text);
    static qint64 intValue(const QString& text);
    // Whole hundredths as seconds; 0 for unreadable, zero, negative values and
    // values of 1e8 hundredths or more.
    static double hundredthsValue(const QString& text);
    static double tenthsValue(const QString& text);
    static std::optional<QDateTime> dateValue(const QString& text);
    // The year of two digits `twoDigits` within the hundred years that end
    // twenty years after `currentYear`.
    static int windowedYear(int twoDigits, int currentYear);
    // Seconds from 1 January 2001 00:00 UTC to the start of the date's day.
    static double dayStamp(const QDateTime& date);
    static QString meetKey(const QString& name, const QDateTime& date);

    struct DecodedEvent {
        Stroke stroke = Stroke::free;
        qint64 distance = 0;
        std::optional<qint64> board;
        int diveCount = 0;
        bool operator==(const DecodedEvent&) const = default;
    };
    static DecodedEvent decodeEvent(const QString& distance, const QString& strokeCode);
    static std::pair<qint64, qint64> decodeLoHi(const QString& text);
    static std::optional<CodeType> codeTypeFromNumber(qint64 number);
    static ResultStatus statusFromNT(const QString& text, double time);
    static Round roundFromText(const QString& text);
    static QList<double> reactionTimes(const QStringList& row, const QHash<QString, qsizetype>& index, int first,
                                       int last);
    static QStringList trueColumns(const QStringList& row, const QHash<QString, qsizetype>& index,
                                   const QStringList& names);
    static QStringList meaningfulIDs(const QStringList& ids);
    static QList<qint64> sessionNumbers(const QStringList& row, const QHash<QString, qsizetype>& index, int first,
                                        int last);

private:
    MDBReader* reader_;
    QMap<QString, QString> tables_;
    QSet<QString> reportedTooLarge_;
};

size_t qHash(const TMDatabaseImporter::IndKey& key, size_t seed = 0);
size_t qHash(const TMDatabaseImporter::RelKey& key, size_t seed = 0);

} // namespace qvl
