// A computer killed mid-session (SIGKILL: nothing is saved on the way out)
// starts again on the state it had saved: what it holds is no edit of its
// own, so what another computer changes meanwhile arrives without a
// two-device conflict. A school year stored with a trailing blank is sent
// trimmed, which made every restart look like a local edit of it. A
// database given its ID by turning sync on keeps its season's class-year
// check, so a restart does not advance the classes again behind the coach.

#include "platform/user_defaults.h"
#include "store/document/document_files.h"
#include "store/document/document_coding.h"
#include "store/files/backup_file_io.h"
#include "store/repairs/load_time_checks.h"
#include "sync/engine/two_computers_support.h"

#include <QProcess>

#include <csignal>

namespace engine_restart_test {

using namespace two_computers_support;

constexpr char childVariable[] = "QVL_SYNC_KILLED_CHILD";

class RestartTest : public TwoComputers {
protected:
    static QString athleteName(const DatabaseStore& store, const QUuid& id, QString Athlete::*member)
    {
        for (const Athlete& x : store.db().athletes) {
            if (x.id == id)
                return x.*member;
        }
        return QStringLiteral("(none)");
    }

    const QUuid spaced = QUuid::fromString(QStringLiteral("{5C000000-0000-4000-8000-000000000001}"));
    const QUuid plain = QUuid::fromString(QStringLiteral("{5C000000-0000-4000-8000-000000000002}"));
};

// The killed computer, run as a child process of the test below: it turns
// sync on over the database the test wrote, syncs, makes and sends an edit,
// says so, and goes on working until it is killed.
TEST_F(RestartTest, KilledChild)
{
    const QString folder = qEnvironmentVariable(childVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child process of the restart test";
    useRoot(folder);
    a->store.files().openDatabase(placeOf(QStringLiteral("A.rurozu")));
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [this](TeamDatabase& db) {
        for (Athlete& x : db.athletes) {
            if (x.id == plain)
                x.lastName = QStringLiteral("Sent Before The Kill");
        }
    }));
    syncBoth();
    ASSERT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;)
        run(250ms);
}

TEST_F(RestartTest, AComputerKilledMidSessionStartsAgainWithoutFalseConflicts)
{
    useRoot(pathIn(QStringLiteral("root")));
    {
        TeamDatabase db = DatabaseStore::newDatabase();
        Team team;
        team.name = QStringLiteral("Dolphins");
        team.code = QStringLiteral("DOL");
        db.teams.append(team);
        for (const auto& [id, first, year] : {std::tuple{spaced, "Ann", "0 "}, std::tuple{plain, "Bo", "SO"}}) {
            Athlete x;
            x.id = id;
            x.teamID = team.id;
            x.firstName = QString::fromLatin1(first);
            x.lastName = QStringLiteral("Reed");
            x.schoolYear = QString::fromLatin1(year);
            x.birthDate = QDateTime(QDate(2010, 4, 1), QTime(0, 0));
            db.athletes.append(x);
        }
        qvl::writeFileAtomically(placeOf(QStringLiteral("A.rurozu")), qvl::encodeDatabase(db));
    }

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), root);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RestartTest.KilledChild")});
    ASSERT_TRUE(child.waitForStarted(30'000));
    QByteArray output;
    while (!output.contains("ready\n") && child.waitForReadyRead(180'000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("ready\n")) << output.toStdString();
    // A little more work, then the kill.
    child.waitForFinished(1500);
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(30'000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // A starts again on its saved state and file; B joins.
    a = makeComputer(QStringLiteral("A"));
    a->store.files().openDatabase(placeOf(QStringLiteral("A.rurozu")));
    ASSERT_EQ(athleteName(a->store, spaced, &Athlete::schoolYear), QStringLiteral("0 "));
    startEngine(*a);
    for (int i = 0; i < 80 && !(a->sync->engine() && a->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->engine() && a->sync->meta().firstMergeDone);
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    syncBoth();
    ASSERT_EQ(athleteName(b->store, plain, &Athlete::lastName), QStringLiteral("Sent Before The Kill"));
    a->sync->reporting().setNotice(std::nullopt);

    // B edits both athletes, the school year among them; A takes the edits
    // as they are.
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Edit"), [this](TeamDatabase& db) {
        for (Athlete& x : db.athletes) {
            x.firstName += QStringLiteral(" On B");
            if (x.id == spaced)
                x.schoolYear = QStringLiteral("1");
        }
    }));
    syncBoth();
    EXPECT_EQ(athleteName(a->store, spaced, &Athlete::firstName), QStringLiteral("Ann On B"));
    EXPECT_EQ(athleteName(a->store, plain, &Athlete::firstName), QStringLiteral("Bo On B"));
    EXPECT_EQ(athleteName(a->store, spaced, &Athlete::schoolYear), QStringLiteral("1"));
    EXPECT_FALSE(hasNotice(*a->sync, QStringLiteral("Changed on Two Devices")));
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        for (const ConflictCopy& copy : c->sync->conflictCopies())
            EXPECT_TRUE(copy.justInCase) << copy.title.toStdString();
        EXPECT_EQ(changesLeftToSend(*c), 0);
    }
}

// The classes checked when the file was opened, then set by the coach: the
// restart after turning sync on (which gave the database its ID) opens them
// as they were, with nothing to send, rather than advancing them again.
TEST_F(RestartTest, TurningSyncOnKeepsTheSeasonsClassCheckForTheNextStart)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    TeamDatabase db = DatabaseStore::newDatabase();
    db.databaseID = std::nullopt;
    for (const char* first : {"Ann", "Bo", "Cy"}) {
        Athlete x;
        x.firstName = QString::fromLatin1(first);
        x.lastName = QStringLiteral("Reed");
        x.yearOfGraduation = schoolSeasonYear(now) + 1;
        x.schoolYear = QStringLiteral("JR");
        db.athletes.append(x);
    }
    // The last check before any 1 July of this year, so that an open with
    // no check on record advances the classes.
    UserDefaults::standard().setValue(lastClassAdvanceCheckKey(db), now.addDays(-1));
    const QString path = writeDatabase(db, QStringLiteral("A.rurozu"));
    a->store.files().openDatabase(path);
    ASSERT_FALSE(a->store.db().databaseID.has_value());
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Edit"), [](TeamDatabase& d) {
        d.athletes[0].schoolYear = QStringLiteral("SR");
        d.athletes[1].schoolYear = QStringLiteral("SR");
    }));
    ASSERT_TRUE(a->store.save(path, false));
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    ASSERT_TRUE(a->store.db().databaseID.has_value());
    ASSERT_EQ(changesLeftToSend(*a), 0);

    ASSERT_TRUE(a->store.save(path, true));
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    a = makeComputer(QStringLiteral("A"));
    a->store.files().openDatabase(path);
    EXPECT_FALSE(a->store.isDirty());
    QStringList classes;
    for (const Athlete& x : a->store.db().athletes)
        classes.append(x.schoolYear);
    EXPECT_EQ(classes, QStringList({QStringLiteral("SR"), QStringLiteral("SR"), QStringLiteral("JR")}));
    startEngine(*a);
    for (int i = 0; i < 80 && !(a->sync->engine() && a->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->engine() && a->sync->meta().firstMergeDone);
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
}

} // namespace engine_restart_test
