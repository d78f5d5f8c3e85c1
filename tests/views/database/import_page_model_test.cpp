/*
 * Hands the import page model real and made-up files and checks what each one leaves behind. A
 * file reaches the model as the store's pending path, as a direct run for a card, or through a
 * scripted open panel; the outcome is then read from the store's undo steps, import log and last
 * message, the model's report or events request, and the presenter's warnings. A run goes on after
 * the call that starts it, so its outcome is read after test::runsFinished. Store and presenter
 * are shared within a test: later steps build on earlier imports, and warnings pile up until
 * cleared.
 */
#include "import_fixture.h"

#include "formats/dsv/dsv_loading.h"
#include "model/swim_time.h"
#include "platform/error.h"
#include "platform/user_defaults.h"
#include "views/database/import_meet_events_sheet.h"
#include "views/database/import_page_model.h"
#include "common/database_store_test_access.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

class ImportPageModelTest : public test::ImportFixture {
protected:
    // Gives the bytes rather than a path, so that each test writes them under the name it needs:
    // X.HY3 checks the extension in capitals, meet.hy3 the name in the log.
    QByteArray hy3() const { return test::readFixture(QStringLiteral("hytek/mm4_ymca_col92_division_citizenship.hy3")); }
};

TEST_F(ImportPageModelTest, PendingFilesAreRoutedByTheirExtension)
{
    const QString hy3Path = write(QStringLiteral("X.HY3"), hy3());
    const QString recPath = write(QStringLiteral("y.REC"), test::readFixture(QStringLiteral("hytek/records.rec")));
    // One file and its outcome: either undoName is set and no warning may appear, or it is nullopt
    // and exactly this title and detail must be shown.
    struct Case {
        QString path;
        std::optional<QString> undoName; // the import's step, none when refused
        QString warning;
        QString detail;
    };
    // The extension alone picks the reader, in either case of letters. The HY3 step carries the
    // file's name, while records and Lenex use fixed step names. An empty LENEX root is still
    // accepted, whereas a .zkx holding JSON that is no meet is refused by its reader and a .pdf
    // has no reader at all.
    const std::vector<Case> cases = {
        {hy3Path, QStringLiteral("Import X.HY3"), {}, {}},
        {recPath, QStringLiteral("Import Records"), {}, {}},
        {write(QStringLiteral("a.zkx"), "{\"numLanes\":\"8\"}"), std::nullopt, QStringLiteral("Couldn't read the meet file"),
         QStringLiteral("a.zkx didn't decode as a Zephane meet.")},
        {write(QStringLiteral("b.lef"), "<LENEX/>"), QStringLiteral("Import Lenex"), {}, {}},
        {write(QStringLiteral("notes.pdf"), "x"), std::nullopt, QStringLiteral("Can't import this file"),
         QStringLiteral("notes.pdf isn't a file Quorvel can import. Pick the matching card on this page instead.")},
    };
    ImportPageModel model(store);
    // The page also takes every change of the pending file: clearing it must
    // not start a second run.
    int runs = 0;
    // The handler runs inside the signal: setting the path makes runs 1, handlePendingImport
    // clears the path, which emits again and makes runs 2, and that nested call finds an empty
    // path and must start nothing.
    QObject::connect(&store, &StoreFace::pendingImportPathChanged, &model, [&] {
        ++runs;
        model.handlePendingImport();
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        // Taken anew for each case, because the steps of the accepted files before it stay on the
        // same store's stack.
        const qsizetype steps = store.undoStack().size();
        runs = 0;
        store.setPendingImportPath(c.path);
        // Read before waiting: the path is already cleared when setPendingImportPath returns,
        // while the run it started may still be reading.
        EXPECT_TRUE(store.pendingImportPath().isEmpty());
        EXPECT_EQ(runs, 2); // set, then cleared
        ASSERT_TRUE(test::runsFinished(model));
        if (c.undoName) {
            // Must stop the test on failure, since last() on an empty stack is not allowed. It
            // also shows that the nested signal started no second import, which would have added
            // its own step or warning.
            ASSERT_EQ(store.undoStack().size(), steps + 1);
            EXPECT_EQ(store.undoStack().last().actionName, *c.undoName);
            EXPECT_TRUE(presenter.warnings.isEmpty());
        } else {
            EXPECT_EQ(store.undoStack().size(), steps);
            EXPECT_EQ(presenter.warnings, QStringList{c.warning});
            EXPECT_EQ(presenter.warningDetails, QStringList{c.detail});
        }
    }
    // Three of the five cases are accepted (HY3, REC and LEF); a refused file leaves no log entry.
    EXPECT_EQ(store.db().importLog.size(), 3);
}

TEST_F(ImportPageModelTest, TeamCodeLosesSurroundingBlanksOnly)
{
    ImportPageModel model(store);
    // Spaces and tabs go from both ends, inner blanks stay, and line breaks count as text.
    // QString::trimmed() would fail the last case, as it strips line breaks too.
    const std::pair<const char*, const char*> cases[] = {
        {" SHK\t", "SHK"}, {" \t  ", ""}, {"", ""}, {"A B", "A B"}, {"\nX\n", "\nX\n"}};
    for (const auto& [typed, used] : cases) {
        SCOPED_TRACE(typed);
        model.options().onlyTeamCode = QString::fromLatin1(typed);
        // options() holds the code as typed and importOptions() gives the one an import uses, so
        // the trimming must not depend on the field being tidied first.
        EXPECT_EQ(model.importOptions().onlyTeamCode, QString::fromLatin1(used));
    }
    model.options().addNewTeams = false;
    model.options().btUseSeeds = false;
    const QUuid target = QUuid::createUuid();
    model.options().targetMeetID = target;
    // The page's choices end up in two places: btUseSeeds sits beside the import options in the
    // run settings, the others inside them.
    const ImportRunSettings settings = model.runSettings();
    EXPECT_FALSE(settings.options.addNewTeams);
    EXPECT_FALSE(settings.btUseSeeds);
    EXPECT_EQ(settings.options.targetMeetID, target);
    // Not set by this test, so this is the default: existing entries are kept unless the coach
    // asks otherwise.
    EXPECT_FALSE(settings.options.replaceExistingEntries);
}

TEST_F(ImportPageModelTest, FinishedImportIsShownLoggedAnnouncedAndUndoneWhole)
{
    ImportPageModel model(store);
    model.run(ImportCardRun::meetFile, write(QStringLiteral("meet.hy3"), hy3()));
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_TRUE(model.report());
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(model.report()->kind, QStringLiteral("Meet Results (HY3)"));
    ASSERT_EQ(store.db().importLog.size(), 1);
    EXPECT_EQ(store.db().importLog[0].fileName, QStringLiteral("meet.hy3"));
    // The log entry, the message and the report must show the same text, so both checks compare
    // with summaryText() instead of a fixed string.
    EXPECT_EQ(store.db().importLog[0].summary, model.report()->summaryText());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Import complete"));
    EXPECT_EQ(store.lastMessage()->detail, model.report()->summaryText());
    EXPECT_FALSE(store.lastMessage()->isError);
    // The import and its log entry together leave one step, so that a single undo takes the whole
    // import back.
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_TRUE(DatabaseStoreTestAccess::isImportSnapshotScheduled(static_cast<DatabaseStore&>(store)));

    // The import is undone; its log entry, kept without undo, stays.
    store.undo();
    EXPECT_TRUE(store.db().meets.isEmpty());
    EXPECT_EQ(store.db().importLog.size(), 1);
}

TEST_F(ImportPageModelTest, RefusedFileLeavesNoStepNoEntryAndThePreviousReport)
{
    ImportPageModel model(store);
    model.run(ImportCardRun::meetFile, write(QStringLiteral("meet.hy3"), hy3()));
    ASSERT_TRUE(test::runsFinished(model));
    // A copy, not a reference: the later comparison would otherwise hold the model's report
    // against itself and pass whatever the second run did to it.
    const ImportReport before = *model.report();
    const qsizetype steps = store.undoStack().size();
    // Uses another card than the first run, so that a report replaced by mistake would also differ
    // in its content. The zero-byte file is refused by the reader although its extension is
    // accepted.
    model.run(ImportCardRun::bestTimes, write(QStringLiteral("empty.hy3"), {}));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Nothing readable")});
    EXPECT_EQ(presenter.warningDetails, QStringList{QStringLiteral("No .hy3/.cl2/.sd3 content found in empty.hy3.")});
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(*model.report(), before);
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(store.db().importLog.size(), 1);
}

TEST_F(ImportPageModelTest, StandardsThatDoNotParseAreRefusedWithoutAStep)
{
    ImportPageModel model(store);
    model.run(ImportCardRun::standards, write(QStringLiteral("cuts.std"), "no standards here"));
    ASSERT_TRUE(test::runsFinished(model));
    // The model is new and has finished no import, so a refusal must leave it without a report
    // rather than with an empty one.
    EXPECT_FALSE(model.report());
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.db().importLog.isEmpty());
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Not a Hy-Tek STD file")});
    EXPECT_EQ(presenter.warningDetails,
              QStringList{QStringLiteral("cuts.std didn't parse as a Hy-Tek STD file; nothing was imported.")});
}

TEST_F(ImportPageModelTest, CardPanelsOfferOneFileAndACancelChangesNothing)
{
    ImportPageModel model(store);
    const auto& cards = ImportPageModel::cards();
    // The records card is taken by position below. The size check guards the index, and the check
    // of its run catches a card inserted or moved ahead of it.
    ASSERT_EQ(cards.size(), 13u);
    const ImportCard& records = cards[8];
    ASSERT_EQ(records.run, ImportCardRun::records);

    model.pick(records); // cancelled: the scripted panel answers nothing
    ASSERT_EQ(presenter.openPanelCalls.size(), 1);
    EXPECT_FALSE(presenter.openPanelCalls[0].allowsMultipleSelection);
    EXPECT_EQ(presenter.openPanelCalls[0].extensions, (QStringList{QStringLiteral("rec"), QStringLiteral("zip")}));
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_FALSE(model.report());
    EXPECT_TRUE(presenter.warnings.isEmpty());

    // The panel is scripted to answer with two files although it asked for one. The first is
    // imported and the second passed over, which gives one record set and a report named r.rec.
    presenter.openAnswers = {write(QStringLiteral("r.rec"), test::readFixture(QStringLiteral("hytek/records.rec"))),
                             write(QStringLiteral("ignored.rec"), "x")};
    model.pick(records);
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.report()->fileName, QStringLiteral("r.rec"));
    EXPECT_EQ(store.db().recordSets.size(), 1);
}

TEST_F(ImportPageModelTest, TargetMeetChoicesListNewestFirstKeepingDatabaseOrderOnTies)
{
    ImportPageModel model(store);
    // With no meets stored the list still has its first row, whose empty ID stands for no chosen
    // target.
    ASSERT_EQ(model.targetMeetChoices().size(), 1u);
    EXPECT_EQ(model.targetMeetChoices()[0].first, QStringLiteral("Meet named in the file (create if needed)"));
    EXPECT_FALSE(model.targetMeetChoices()[0].second);

    TeamDatabase db;
    const QDateTime day(QDate(2024, 5, 1), QTime(12, 0));
    // Appended out of order on purpose of the check: Old falls on 1 April, New on 11 May and both
    // ties on 1 May. Newest first gives New, Tie A, Tie B, Old; sorting upwards and then reversing
    // would swap the ties.
    for (const auto& [name, offset] : {std::pair{"Old", -30}, std::pair{"Tie A", 0}, std::pair{"New", 10},
                                       std::pair{"Tie B", 0}}) {
        Meet m;
        m.name = QString::fromLatin1(name);
        m.startDate = day.addDays(offset);
        db.meets.append(m);
    }
    // The model was made before this load, so its choices must follow the store's present database
    // and not a list kept from its construction.
    load(db);
    QStringList names;
    for (const auto& choice : model.targetMeetChoices())
        names.append(choice.first);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Meet named in the file (create if needed)"), QStringLiteral("New"),
                                  QStringLiteral("Tie A"), QStringLiteral("Tie B"), QStringLiteral("Old")}));
}

TEST_F(ImportPageModelTest, MeetEventsCardMakesARequestForTheTargetOrRefuses)
{
    ImportPageModel model(store);
    int requests = 0;
    QObject::connect(&model, &ImportPageModel::eventsRequestChanged, &model, [&] { ++requests; });
    const QUuid target = QUuid::createUuid();
    // The target is chosen before the run and has to arrive in the request, which is what the
    // sheet works from.
    model.options().targetMeetID = target;
    model.run(ImportCardRun::meetEvents,
              write(QStringLiteral("program.ev3"), test::readFixture(QString::fromLatin1(test::kEV3Fixture))));
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_TRUE(model.eventsRequest());
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(model.eventsRequest()->targetMeetID, target);
    EXPECT_FALSE(model.busy());
    // Reading a program only prepares the request; no edit is recorded at this point.
    EXPECT_TRUE(store.undoStack().isEmpty());

    // Without this the first request would still be there, and the check after the next run could
    // not tell it from a new one.
    model.clearEventsRequest();
    model.run(ImportCardRun::meetEvents, write(QStringLiteral("m.lef"), "<LENEX version=\"3.0\"/>"));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_FALSE(model.eventsRequest());
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("No meet events found")});

    // The Meets page's panel completion reads only the first file.
    std::vector<MeetEventsImportRequest> handed;
    // An empty list is what a cancelled panel gives: the callback is not called and no warning is
    // added.
    handlePickedMeetEventsFiles({}, std::nullopt, store, [&](MeetEventsImportRequest r) { handed.push_back(r); });
    EXPECT_TRUE(handed.empty());
    const QString good = write(QStringLiteral("good.ev3"), test::readFixture(QString::fromLatin1(test::kEV3Fixture)));
    // The second path is never written, so an attempt to read it would fail. The result is checked
    // straight after the call, without waiting, so the callback has to run before the function
    // returns.
    handlePickedMeetEventsFiles({good, dir.filePath(QStringLiteral("missing.ev3"))}, std::nullopt, store,
                                [&](MeetEventsImportRequest r) { handed.push_back(r); });
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].path, good);
    // Still the one warning from m.lef above: neither call to the panel completion added another.
    EXPECT_EQ(presenter.warnings.size(), 1);
}

// The real files of other programs in the fixtures, each handed to the
// program as a file from the file manager would be, and each picked on the
// card that takes it: every one finishes as one import with its report.
TEST_F(ImportPageModelTest, RealFilesImportAsPendingFilesAndFromTheirCards)
{
    // A fixture's path below the fixtures folder and the run of a card that accepts that file.
    struct Case {
        const char* fixture;
        ImportCardRun card;
    };
    const Case cases[] = {
        {"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3", ImportCardRun::meetFile},
        {"hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3", ImportCardRun::meetFile},
        {"hytek/mm2_2_0fg_relay_multi_team.hy3", ImportCardRun::bestTimes},
        {"hytek/mm5_8_0fd_relay_alternates.hy3", ImportCardRun::meetFile},
        {"hytek/Sample Roster.HY3", ImportCardRun::roster},
        {"hytek/Meet Events-2026 Tennessee Invitational-17Nov2026-002.ev3", ImportCardRun::eventsFile},
        {"hytek/Meet Events-2023 Tennessee vs Louisville-12Oct2023-002.hyv", ImportCardRun::eventsFile},
        {"hytek/standards.std", ImportCardRun::standards},
        {"hytek/records.rec", ImportCardRun::records},
        {"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2", ImportCardRun::meetFile},
        {"sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2", ImportCardRun::bestTimes},
    };
    // One model and one store serve every case, so a file may find swims, meets or events stored
    // by an earlier one, such as the same meet as HY3 and then as CL2.
    ImportPageModel model(store);
    // The database without its import log and edit time: what an import that
    // finds everything stored leaves as it was.
    const auto content = [&] {
        // Works on a copy, so the store is untouched. Setting updatedAt to createdAt makes it
        // equal before and after a run; otherwise a new edit time alone would look like changed
        // content.
        TeamDatabase db = store.db();
        db.importLog.clear();
        db.updatedAt = db.createdAt;
        return qvl::encodeDatabase(db);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Keeps what follows the last slash, so hytek/records.rec is written as records.rec and
        // goes by its own name and extension.
        const QString name = QString::fromLatin1(c.fixture).section(u'/', -1);
        const QString path = write(name, test::readFixture(QString::fromLatin1(c.fixture)));
        // The pending route goes first, so the card then reads a file whose contents are already
        // stored. That is how both outcomes, one step and no step, come about.
        for (const bool pending : {true, false}) {
            const qsizetype steps = store.undoStack().size();
            const qsizetype logged = store.db().importLog.size();
            const QByteArray before = content();
            if (pending) {
                store.setPendingImportPath(path);
                // Called by hand because this test connects nothing to pendingImportPathChanged.
                model.handlePendingImport();
                ASSERT_TRUE(test::runsFinished(model));
            } else {
                model.run(c.card, path);
                ASSERT_TRUE(test::runsFinished(model));
            }
            // One step for an import that changed something, none for one
            // that found everything stored already.
            EXPECT_EQ(store.undoStack().size(), steps + (content() == before ? 0 : 1));
            // Every finished import is logged, even one without a step. The log holds at most 200
            // entries; the 11 files, each imported twice, make 22, so here the first argument
            // decides.
            EXPECT_EQ(store.db().importLog.size(), std::min<qsizetype>(logged + 1, 200));
            ASSERT_TRUE(model.report());
            EXPECT_NE(model.report()->summaryText(), QStringLiteral("Nothing imported"));
        }
    }
    // The warnings are not cleared in this test, so this one check covers every run above.
    EXPECT_TRUE(presenter.warnings.isEmpty()) << presenter.warnings.join(QStringLiteral(", ")).toStdString();
}

TEST_F(ImportPageModelTest, MeetsPageHooksReadTheFileIntoARequest)
{
    installMeetEventsImportHooks(store, navigation, dataWindow.get());
    const MeetEventsImportHooks& hooks = meetEventsImportHooks();
    ASSERT_TRUE(hooks.available());
    const QUuid target = QUuid::createUuid();
    // Called directly on the test's thread: the hook returns the finished request or throws, with
    // no signal or event loop between.
    const MeetEventsImportRequest request = hooks.readRequest(
        write(QStringLiteral("p.ev3"), test::readFixture(QString::fromLatin1(test::kEV3Fixture))), target);
    EXPECT_EQ(request.targetMeetID, target);
    EXPECT_FALSE(meetEventsFileOf(request).events.empty());
    // The reader runs on a worker: it throws what the page then shows.
    try {
        (void)hooks.readRequest(write(QStringLiteral("x.ev3"), {}), std::nullopt);
        ADD_FAILURE() << "an empty events file gave a request";
    } catch (const Error& refusal) {
        EXPECT_EQ(refusal.title(), QStringLiteral("No meet events found"));
    }
    // The reader leaves the refusal to its caller and shows nothing itself.
    EXPECT_TRUE(presenter.warnings.isEmpty());
    // The hooks are set outside the fixture and were given its store, navigation and window, which
    // end with the test. Emptying them keeps later tests from reaching those objects.
    setMeetEventsImportHooks({});
}

} // namespace
} // namespace qvl

namespace qvl {
namespace {

class LenexImportRunTest : public test::ImportFixture {
protected:
    // Copies a Lenex fixture under its own name, since the extension routes a pending file and the
    // report is checked for the file name.
    QString fixtureFile(const char* name)
    {
        return write(QString::fromLatin1(name), test::readFixture(QStringLiteral("formats/lenex/") + QString::fromLatin1(name)));
    }
};

TEST_F(LenexImportRunTest, ResultsImportAsOneStepAndUndoWhole)
{
    ImportPageModel model(store);
    const QString path = fixtureFile("lenex-java_example-results.lxf");
    store.setPendingImportPath(path);
    model.handlePendingImport();
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_TRUE(presenter.warnings.isEmpty()) << presenter.warnings.join(u',').toStdString();
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.report()->kind, QStringLiteral("Meet Results (Lenex)"));
    EXPECT_EQ(model.report()->fileName, QStringLiteral("lenex-java_example-results.lxf"));
    EXPECT_EQ(store.undoActionName(), std::optional<QString>(QStringLiteral("Import Lenex")));
    EXPECT_EQ(store.db().results.size(), 537);
    EXPECT_FALSE(model.busy());

    // The card imports the same file again without adding a swim.
    const ImportCard& lenexCard = *std::find_if(ImportPageModel::cards().cbegin(), ImportPageModel::cards().cend(),
                                                [](const ImportCard& c) { return c.laterKind == QLatin1String("LENEX"); });
    model.runCard(lenexCard, path);
    ASSERT_TRUE(test::runsFinished(model));
    // Results and relays are counted apart in the report, so both must be zero for the repeat to
    // have added no swim.
    EXPECT_EQ(model.report()->resultsAdded + model.report()->relaysAdded, 0);
    EXPECT_EQ(store.db().results.size(), 537);
    // Nothing changed: no second step.
    EXPECT_EQ(store.undoStack().size(), 1);

    // The repeat left no step, so this undo reaches the first import and must take away the teams
    // and athletes it created along with the meet and its swims.
    store.undo();
    EXPECT_TRUE(store.db().results.isEmpty());
    EXPECT_TRUE(store.db().meets.isEmpty());
    EXPECT_TRUE(store.db().athletes.isEmpty());
    EXPECT_TRUE(store.db().teams.isEmpty());
}

// Under "Automatic", the first DSV file used switches every time shown to
// decimal commas: the import's message says so, once, with where to change it.
TEST_F(LenexImportRunTest, TheFirstDSVFileUnderAutomaticTellsTheCoachOnce)
{
    // These settings are shared by the whole process. Both keys are removed first, because a
    // separator chosen by hand or an earlier DSV file would already have decided the outcome.
    UserDefaults& defaults = UserDefaults::standard();
    defaults.remove(QStringLiteral("timeDecimalSeparator"));
    defaults.remove(QStringLiteral("dsvFilesUsed"));
    // The switch can be seen only when times start out with a decimal point, so the test stops
    // here if they do not.
    ASSERT_FALSE(usesDecimalComma());
    const QString notice = QStringLiteral("Times now show decimal commas because DSV files were used \u2014 "
                                          "Preferences \u25B8 Time format");

    ImportPageModel model(store);
    const QString path =
        write(QStringLiteral("Pr.dsv7"), test::readFixture(QStringLiteral("formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7")));
    model.run(ImportCardRun::lenexOrDSV, path, QStringLiteral("DSV"));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_TRUE(usesDecimalComma());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Import complete"));
    // Checked before the stricter form below, so that a missing notice and a summary without its
    // full stop fail on different lines.
    EXPECT_TRUE(store.lastMessage()->detail.endsWith(notice)) << store.lastMessage()->detail.toStdString();
    // The summary before it ends its sentence: the message runs its lines
    // together.
    EXPECT_TRUE(store.lastMessage()->detail.endsWith(QStringLiteral(".\n") + notice))
        << store.lastMessage()->detail.toStdString();

    // Told once: the next DSV file changes nothing more.
    store.clearLastMessage();
    model.run(ImportCardRun::lenexOrDSV, path, QStringLiteral("DSV"));
    ASSERT_TRUE(test::runsFinished(model));
    ASSERT_TRUE(store.lastMessage());
    EXPECT_FALSE(store.lastMessage()->detail.contains(notice));

    // With the setting chosen by hand, nothing switches and nothing is told.
    defaults.remove(QStringLiteral("dsvFilesUsed"));
    defaults.setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    store.clearLastMessage();
    model.run(ImportCardRun::lenexOrDSV, path, QStringLiteral("DSV"));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_FALSE(usesDecimalComma());
    ASSERT_TRUE(store.lastMessage());
    EXPECT_FALSE(store.lastMessage()->detail.contains(notice));
    // Left in place, the hand-set separator and the DSV mark would change how times are shown in
    // later tests of the same process.
    defaults.remove(QStringLiteral("timeDecimalSeparator"));
    defaults.remove(QStringLiteral("dsvFilesUsed"));
}

TEST_F(LenexImportRunTest, ProgramsGoToTheMeetEventsSheet)
{
    ImportPageModel model(store);
    int requests = 0;
    QObject::connect(&model, &ImportPageModel::eventsRequestChanged, &model, [&] { ++requests; });
    int changes = 0;
    QObject::connect(&model, &ImportPageModel::changed, &model, [&] { ++changes; });

    // A diving program on the Lenex card: the sheet gets it, the page is
    // busy only while the file is read, and nothing is edited.
    const QByteArray diving = "<?xml version=\"1.0\"?><LENEX version=\"3.0\"><MEETS><MEET name=\"Dive Day\">"
                              "<ZPHDIVINGEVENT number=\"1\" board=\"3M\"/><RESULT eventid=\"x\" /></MEET></MEETS></LENEX>";
    model.run(ImportCardRun::lenexOrDSV, write(QStringLiteral("dive.lef"), diving), QStringLiteral("LENEX"));
    ASSERT_TRUE(test::runsFinished(model));
    // Read before clearEventsRequest, so that only the signal of the finished reading is counted.
    EXPECT_EQ(requests, 1);
    ASSERT_TRUE(model.eventsRequest());
    // Both come from the busy state; the request is announced by its own signal and must not add a
    // third.
    EXPECT_EQ(changes, 2); // busy, then not
    EXPECT_FALSE(model.busy());
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(presenter.warnings.isEmpty());
    model.clearEventsRequest();

    // The lifesaving program has no event this program swims.
    model.run(ImportCardRun::lenexOrDSV, fixtureFile("meet.lxf"), QStringLiteral("LENEX"));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_FALSE(model.eventsRequest());
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("No meet events found")});
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_FALSE(model.busy());
}

TEST_F(LenexImportRunTest, FilesThatAreNoLenexAreRefused)
{
    ImportPageModel model(store);
    // Four ways to be no Lenex: well-formed XML with another root, elements left open, an archive
    // of zero bytes, and a path where no file was written. The coach sees the same message for
    // each, the missing file included.
    const QStringList paths = {
        write(QStringLiteral("page.lef"), "<?xml version=\"1.0\"?><html><body/></html>"),
        write(QStringLiteral("broken.lef"), "<LENEX><MEETS>"),
        write(QStringLiteral("empty.lxf"), QByteArray()),
        dir.filePath(QStringLiteral("gone.lxf")),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        presenter.warnings.clear();
        presenter.warningDetails.clear();
        // The third argument names the kind the card stands for. The run is the same for DSV, but
        // there a refusal has its own title and detail, as checked below.
        model.run(ImportCardRun::lenexOrDSV, path, QStringLiteral("LENEX"));
        ASSERT_TRUE(test::runsFinished(model));
        EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't read Lenex")});
        EXPECT_EQ(presenter.warningDetails, QStringList{QStringLiteral("The file didn't parse as .lxf/.lef.")});
        EXPECT_FALSE(model.busy());
    }
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_TRUE(store.db().importLog.isEmpty());

    // A DSV list that does not read is refused with the reader's own message.
    presenter.warnings.clear();
    presenter.warningDetails.clear();
    // The name says dsv7 while the header gives version 5, so it is the content that gets the file
    // refused.
    const QByteArray v5 = "FORMAT:Wettkampfdefinitionsliste;5;";
    model.run(ImportCardRun::lenexOrDSV, write(QStringLiteral("d.dsv7"), v5), QStringLiteral("DSV"));
    ASSERT_TRUE(test::runsFinished(model));
    EXPECT_EQ(presenter.warnings, QStringList{QStringLiteral("Couldn't read the DSV file")});
    // The expected text is taken from the reader for the same bytes, so rewording it does not
    // break this test. It is dereferenced at once: validationMessage must give a message for this
    // list.
    EXPECT_EQ(presenter.warningDetails, QStringList{*dsv::validationMessage(v5)});
    EXPECT_TRUE(store.undoStack().isEmpty());
}

} // namespace
} // namespace qvl
