// The import over whole files: the synthetic TEAM MANAGER fixture against a
// golden report (rewritten with QVL_UPDATE_GOLDENS=1, then read the diff), a
// second import of it, and the real Jet files other programs wrote.

#include "io/tm_import_support.h"

#include "common/test_support.h"
#include "support/tm_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// The flag tells a file the reader refused from one that opened but had nothing to import.
struct Imported {
    TMImport::Summary summary;
    bool opened = false;
};

// Opens the bytes as a Jet file, lets the schema guess pick the tables and runs the import with
// them. Rows are added to whatever db already holds, which lets a test import twice into one
// database.
Imported importBytes(QByteArray bytes, TeamDatabase& db, const TMImport::Options& options = {})
{
    // A null reader means the file was refused; returning here leaves db untouched and opened
    // false.
    std::unique_ptr<MDBReader> reader = MDBReader::openStream(test::memoryStream(bytes));
    if (!reader)
        return {};
    const TMSchemaGuess guess(*reader);
    return {TMImport::run(*reader, guess.tables, guess.standardTables, options, db), true};
}

// The summary and what landed, without ids (they are new on every run).
QJsonObject reportJson(const TMImport::Summary& summary, const TeamDatabase& db)
{
    QJsonObject counts{{"teams", summary.teams},     {"athletes", summary.athletes}, {"meets", summary.meets},
                       {"events", summary.events},   {"results", summary.results},   {"relays", summary.relays},
                       {"entries", summary.entries}, {"records", summary.records},   {"standards", summary.standards},
                       {"codes", summary.codes},     {"diving", summary.diving},     {"divingEvents", summary.divingEvents}};
    QJsonArray swims;
    // A swim whose athlete is not found, such as a relay without one, keeps an empty owner instead
    // of being skipped, so the report still has one line per swim.
    for (const SwimResult& swim : db.results) {
        QString owner;
        for (const Athlete& a : db.athletes) {
            if (swim.athleteID == a.id)
                owner = a.lastName;
        }
        // Empty parts keep their separators: an individual 50 by Lee starts "Lee  50" with two
        // spaces. The stroke is written as its enum number, so renumbering the enum changes the
        // golden.
        swims.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                         .arg(owner, swim.isRelay ? QStringLiteral("relay ") + swim.relayLetter : QString())
                         .arg(swim.distance)
                         .arg(int(swim.stroke))
                         .arg(swim.time, 0, 'f', 2)
                         .arg(swim.divePointsTotal, 0, 'f', 2)
                         .arg(resultStatusCode(swim.status)));
    }
    // Numbers as text with two decimals, so the golden reads like the times.
    const auto seconds = [](const std::vector<double>& values) {
        QStringList texts;
        for (double v : values)
            texts << QString::number(v, 'f', 2);
        return texts.join(u' ');
    };
    // An empty optional equals no id, so a swim or entry without an athlete gets an empty name.
    const auto athleteName = [&db](const std::optional<QUuid>& id) {
        for (const Athlete& a : db.athletes)
            if (id == a.id)
                return a.lastName;
        return QString();
    };
    QJsonArray splits;
    for (const SwimResult& swim : db.results) {
        if (swim.splits.empty())
            continue;
        // Name and relay label share one position without a space between them: an individual
        // reads "Lee 50: ..." and a relay without an athlete "relay A 200: ...".
        QString line = QStringLiteral("%1%2 %3: %4")
                           .arg(athleteName(swim.athleteID),
                                swim.isRelay ? QStringLiteral("relay ") + swim.relayLetter : QString())
                           .arg(swim.distance)
                           .arg(seconds(swim.splits));
        // The word "rates" appears only when there are some, so its absence shows that none were
        // stored.
        if (!swim.strokeRates.empty())
            line += QStringLiteral(" rates ") + seconds(swim.strokeRates);
        splits.append(line);
    }
    QJsonArray sessions;
    QJsonArray preEntered;
    for (const Meet& meet : db.meets) {
        // The quotes make an empty start time visible, and a session without a date leaves that
        // place blank.
        for (const Session& session : meet.sessions)
            sessions.append(QStringLiteral("%1: %2 day %3 %4 start '%5' max %6")
                                .arg(meet.name, session.name)
                                .arg(session.day)
                                .arg(session.date ? session.date->date().toString(Qt::ISODate) : QString())
                                .arg(session.startTime)
                                .arg(session.maxIndividual));
        for (const QUuid& id : meet.preEnteredAthleteIDs)
            preEntered.append(meet.name + QStringLiteral(": ") + athleteName(id));
    }
    QJsonArray entries;
    // A missing custom time is written as "-", which keeps it apart from a stored 0.00.
    for (const MeetEntry& entry : db.entries)
        entries.append(QStringLiteral("%1%2 custom %3")
                           .arg(athleteName(entry.athleteID),
                                entry.isRelay ? QStringLiteral("relay ") + entry.relayLetter : QString())
                           .arg(entry.customTime ? QString::number(*entry.customTime, 'f', 2) : QStringLiteral("-")));
    QJsonArray standards;
    // Each set gives one heading line, followed by an indented line for each of its rows, so a set
    // without rows still shows.
    for (const TimeStandardSet& set : db.standards) {
        QStringList designators;
        for (const Designator& d : set.designators)
            designators << d.code + QLatin1Char('=') + d.description;
        standards.append(QStringLiteral("%1 (%2, %3) [%4]")
                             .arg(set.name, set.description, set.year, designators.join(u' ')));
        for (const StandardRow& row : set.rows) {
            QStringList cuts;
            // Empty faster columns are listed too, as a label with nothing behind it, so the
            // number of columns can be read from the report.
            for (std::size_t c = 0; c < row.faster.size(); ++c)
                cuts << QStringLiteral("faster%1 %2").arg(c).arg(seconds(row.faster[c].values()));
            // Empty slower columns are skipped, but the label keeps the real index: if only the
            // third has values, it still reads "slower2".
            for (std::size_t c = 0; c < row.slower.size(); ++c)
                if (!row.slower[c].empty())
                    cuts << QStringLiteral("slower%1 %2").arg(c).arg(seconds(row.slower[c].values()));
            standards.append(QStringLiteral("  %1 %2-%3 %4 %5%6: %7")
                                 .arg(rawValue(row.gender))
                                 .arg(row.lowAge)
                                 .arg(row.highAge)
                                 .arg(row.distance)
                                 .arg(int(row.stroke))
                                 .arg(row.isRelay ? QStringLiteral(" relay") : QString())
                                 .arg(cuts.join(QStringLiteral("; "))));
        }
    }
    QJsonArray records;
    // Lines come from rows alone, so a record set without rows leaves no trace here.
    for (const RecordSet& set : db.recordSets)
        for (const RecordRow& row : set.rows)
            records.append(QStringLiteral("%1: %2-%3 %4 %5 %6 %7")
                               .arg(set.name)
                               .arg(row.lowAge)
                               .arg(row.highAge)
                               .arg(row.distance)
                               .arg(int(row.stroke))
                               .arg(row.time, 0, 'f', 2)
                               .arg(row.holder));
    // QJsonObject keeps its keys sorted, so the order written here does not reach the golden. The
    // arrays follow the order in the database, so a change in import order does show up as a
    // difference.
    return QJsonObject{{"counts", counts},
                       {"notes", QJsonArray::fromStringList(summary.notes)},
                       {"name", db.name},
                       {"swims", swims},
                       {"splits", splits},
                       {"sessions", sessions},
                       {"entries", entries},
                       {"preEntered", preEntered},
                       {"standards", standards},
                       {"records", records}};
}

TEST(TmImportFixture, ReportMatchesTheGoldenAndASecondImportAddsNothing)
{
    TeamDatabase db;
    // Cleared so that the name checked below can only have come from the import.
    db.name.clear();
    const Imported first = importBytes(test::TmFixture{}.bytes(), db);
    // Stops the test before the update branch could write a golden from a file that never opened.
    ASSERT_TRUE(first.opened);
    const QByteArray json = QJsonDocument(reportJson(first.summary, db)).toJson(QJsonDocument::Indented);
    const QString golden = test::fixturePath(QStringLiteral("teammanager/fixture_import_report.json"));
    // The QFile is closed at the end of this block, which flushes the new report before the
    // comparison below reads the fixture.
    if (qEnvironmentVariableIntValue("QVL_UPDATE_GOLDENS") == 1) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(json);
    }
    EXPECT_EQ(QString::fromUtf8(json),
              QString::fromUtf8(test::readFixture(QStringLiteral("teammanager/fixture_import_report.json"))));
    EXPECT_EQ(db.athletes.size(), test::TmFixture::athleteCount);
    EXPECT_EQ(db.meets.size(), test::TmFixture::meetCount);
    EXPECT_EQ(db.name, QStringLiteral("Dolphins Swim Club"));

    // Taken before the second run, which goes into the same database. The standards are kept whole
    // rather than counted, because a second import could alter a set without adding one.
    const qsizetype swims = db.results.size();
    const QList<TimeStandardSet> standards = db.standards;
    const Imported second = importBytes(test::TmFixture{}.bytes(), db);
    // Every count of the second run is what it added: nothing.
    for (const auto& [what, count] :
         {std::pair{"teams", second.summary.teams}, {"events", second.summary.events},
          {"entries", second.summary.entries}, {"records", second.summary.records},
          {"standards", second.summary.standards}, {"codes", second.summary.codes}})
        EXPECT_EQ(count, 0) << what;
    EXPECT_EQ(db.standards, standards);
    EXPECT_EQ(second.summary.athletes, 0);
    EXPECT_EQ(second.summary.meets, 0);
    EXPECT_EQ(second.summary.results, 0);
    EXPECT_EQ(second.summary.relays, 0);
    // Compares the rows themselves, so a swim that was added but not counted in the summary would
    // also be noticed.
    EXPECT_EQ(db.results.size(), swims);
    // This note has to be the last one, so a step that adds a note after it breaks the test.
    EXPECT_EQ(second.summary.notes.last(),
              QStringLiteral("Everything in this file already existed in the database (matched by registration ID / "
                             "name and meet name + date)."));
}

TEST(TmImportFixture, EveryRealJetFileIsReadOrRefused)
{
    // Neither is a TEAM MANAGER database: the Jet 4 file imports nothing and
    // says why no athlete arrived; the Jet 3 file is refused by the reader.
    TeamDatabase db;
    const Imported overflow = importBytes(test::readFixture(QStringLiteral("mdb/overflowTestV2000.mdb")), db);
    // Opening succeeds here although nothing is imported, so the zero counts below come from an
    // import that really ran.
    ASSERT_TRUE(overflow.opened);
    EXPECT_EQ(overflow.summary.teams, 0);
    EXPECT_EQ(overflow.summary.athletes, 0);
    EXPECT_TRUE(db.teams.isEmpty());
    // The refusal comes before the import starts, so reusing db from the first file makes no
    // difference.
    EXPECT_FALSE(importBytes(test::readFixture(QStringLiteral("mdb/db97-enc.mdb")), db).opened);
}

TEST(TmImportFixture, ATableTooLargeIsLeftOutAndTheOtherStepsRun)
{
    using W = test::JetFileWriter;
    W w;
    // Columns and cells are parallel lists: each column added needs its cell at the same position.
    // With the loop below both reach 41, one text and 40 memos.
    QList<W::Column> columns{W::Column{QStringLiteral("Athlete"), W::Text, {}, {}, {}, {}}};
    QList<W::Cell> cells{W::text(QStringLiteral("1"))};
    // Memos that point back to themselves ask for far more than any real
    // table holds.
    for (int i = 0; i < 40; ++i) {
        columns.append(W::Column{QStringLiteral("m%1").arg(i), W::Memo, {}, {}, {}, {}});
        cells.append(W::memoLoop(0x1000000));
    }
    // addTable's result tells addRow which table the row belongs to. TEAM is an ordinary small
    // table next to the oversized one, so its single team shows that the import went on.
    w.addRow(w.addTable(QStringLiteral("ATHLETE"), columns), cells);
    w.addRow(w.addTable(QStringLiteral("TEAM"), {W::Column{QStringLiteral("Team"), W::Text, {}, {}, {}, {}},
                                                 W::Column{QStringLiteral("TCode"), W::Text, {}, {}, {}, {}}}),
             {W::text(QStringLiteral("1")), W::text(QStringLiteral("DOLP"))});
    TeamDatabase db;
    const Imported run = importBytes(w.build(), db);
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.summary.teams, 1);
    // Looks for the note anywhere in the list, since other steps may add their own; on failure all
    // notes are printed.
    EXPECT_TRUE(run.summary.notes.contains(QStringLiteral("Table ATHLETE was left out: it is too large or damaged.")))
        << run.summary.notes.join(u'\n').toStdString();
    // The table is dropped as a whole: not even the readable text column produces an athlete.
    EXPECT_TRUE(db.athletes.isEmpty());
}

TEST(TmImportFixture, DateRangeOverTheFixture)
{
    TeamDatabase db;
    TMImport::Options options;
    // The range covers March 2024, from noon on the first to noon on the last day, and takes in
    // one of the fixture's two meets.
    options.meetsFrom = QDateTime(QDate(2024, 3, 1), QTime(12, 0));
    options.meetsTo = QDateTime(QDate(2024, 3, 31), QTime(12, 0));
    const Imported run = importBytes(test::TmFixture{}.bytes(), db, options);
    ASSERT_TRUE(run.opened);
    // The range note is expected ahead of all others, so the order in which notes are added
    // matters.
    EXPECT_EQ(run.summary.notes.front(), QStringLiteral("Date range: 1 of 2 meets are inside it."));
    // Has to be an ASSERT, because the loop below calls front(), which needs a meet to be there.
    ASSERT_EQ(db.meets.size(), 1);
    // Leaving out a meet must leave out its swims too, so each swim that arrived belongs to the
    // one meet kept.
    for (const SwimResult& swim : db.results)
        EXPECT_EQ(swim.meetID, db.meets.front().id);
}

} // namespace
} // namespace qvl
