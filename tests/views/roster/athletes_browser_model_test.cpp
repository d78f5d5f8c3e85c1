// The Athletes page's model on a real store: which rows show and in what
// order, the counts and the filter summary, the saved filter settings, the
// inspector, and what each action does to the database and the selection.

#include "athletes_fixture.h"

#include "model/athlete.h"
#include "model/favorite_filter.h"
#include "model/text_fields.h"
#include "views/roster/athletes_filters_draft.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::aged;
using test::AthletesFixture;
using test::athlete;
using test::kClock;
using test::kOld;

// ----- which rows show --------------------------------------------------------------

TEST_F(AthletesFixture, AgeBoundsOfTheFilter)
{
    // Eight athletes, one at each age where the result can change. Ages -1 and 1000 appear in no
    // expected list, so they stay hidden whatever the bounds are.
    TeamDatabase db;
    for (qint64 age : {-1, 0, 4, 5, 98, 99, 999, 1000})
        db.athletes.append(aged("Age", QByteArray::number(age).constData(), age));
    load(db);
    struct Case {
        qint64 low, high;
        QStringList kept;
    };
    // The high bound works as a limit only below 99. With 0-98 the athlete aged 99 drops out, but
    // with 5-99 both 99 and 999 stay, as they do with 0-109. The low bound applies as given, yet
    // -3 does not bring in the athlete aged -1.
    const Case cases[] = {
        {0, 109, {"Age, 0", "Age, 4", "Age, 5", "Age, 98", "Age, 99", "Age, 999"}},
        {5, 99, {"Age, 5", "Age, 98", "Age, 99", "Age, 999"}},
        {0, 98, {"Age, 0", "Age, 4", "Age, 5", "Age, 98"}},
        {-3, 4, {"Age, 0", "Age, 4"}},
        {12, 8, {}}, // both bounds apply: nothing is between them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(c.low).arg(c.high).toStdString());
        // Starting from the model's present filter changes just the two ages, so a difference
        // between the cases can only come from the bounds.
        AthleteFilter filter = model->filter();
        filter.lowAge = c.low;
        filter.highAge = c.high;
        model->setFilter(filter);
        // Both lists are sorted before the comparison, so this test checks which athletes are kept
        // and says nothing about their order.
        QStringList kept = names();
        std::sort(kept.begin(), kept.end());
        QStringList expected = c.kept;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
    }
}

TEST_F(AthletesFixture, SearchLooksAtNamesRegistrationPrimaryTeamAndGroup)
{
    // Smith has SHK as the primary team, while Jones has no primary team and RAY only as the
    // second. A search for "ray" can therefore match only through the second team, which is why it
    // must find nobody.
    const Team shk = test::team("SHK", "Sharks");
    const Team ray = test::team("RAY", "Rays");
    Athlete smith = athlete("Smith", "Ann", Gender::female, std::nullopt, shk.id);
    smith.middleName = QStringLiteral("Quincy");
    Athlete jones = athlete("Jones", "Bo", Gender::male, std::nullopt, std::nullopt, "REG77");
    jones.team2ID = ray.id;
    jones.groupCode = QStringLiteral("Gold");
    TeamDatabase db;
    db.teams = {shk, ray};
    db.athletes = {smith, jones};
    load(db);
    // The first case has spaces, a tab and capitals around a part of "Smith", so it passes only if
    // the text is trimmed and compared without regard to case. The last case shows that an empty
    // search hides nobody.
    const std::pair<const char*, QStringList> cases[] = {
        {"  SMI\t", {"Smith, Ann Q"}},
        {"quincy", {}},          // middle names are not searched
        {"shk", {"Smith, Ann Q"}},
        {"ray", {}},             // a second team is not searched
        {"reg7", {"Jones, Bo"}},
        {"gold", {"Jones, Bo"}},
        {"", {"Jones, Bo", "Smith, Ann Q"}},
    };
    // The searches run one after another on the same model, so each one must replace the search
    // before it. The empty text at the end brings back both rows.
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE(search);
        model->setSearch(QString::fromUtf8(search));
        EXPECT_EQ(names(), expected);
    }
}

TEST_F(AthletesFixture, DefaultOrderIsPlainCodePointsAndStable)
{
    // The lower-case "d" (U+0064) comes after every capital letter in code point order, so "de
    // Vries" must end up behind "Zorn". An order that ignores case would put it second, after
    // "Abel".
    Athlete vries = athlete("de Vries", "Anna");
    Athlete zorn = athlete("Zorn", "Max");
    Athlete firstLee = athlete("Lee", "Kim");
    Athlete secondLee = athlete("LEE", "KIM"); // same lower-cased key: database order
    firstLee.registrationID = QStringLiteral("first");
    secondLee.registrationID = QStringLiteral("second");
    Athlete abel = athlete("Abel", "Tom");
    TeamDatabase db;
    db.athletes = {vries, secondLee, zorn, firstLee, abel};
    load(db);
    // "LEE, KIM" sorts before "Lee, Kim" by code points; the two "Lee, Kim"
    // spellings differ, so check the same-name case separately below.
    EXPECT_EQ(names(), (QStringList{"Abel, Tom", "LEE, KIM", "Lee, Kim", "Zorn, Max", "de Vries, Anna"}));

    // Two athletes with equal names can be told apart only by their registration. They are stored
    // as B, then A, so a sort that broke ties by registration, or did not keep equal rows in
    // database order, would fail here.
    Athlete twinA = athlete("Park", "Jo");
    Athlete twinB = athlete("Park", "Jo");
    twinA.registrationID = QStringLiteral("A");
    twinB.registrationID = QStringLiteral("B");
    db.athletes = {twinB, twinA};
    load(db);
    const QList<AthleteRow> rows = model->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].reg, "B");
    EXPECT_EQ(rows[1].reg, "A");
}

TEST_F(AthletesFixture, SortingByColumns)
{
    // The ages are set directly and the birth dates separately below, so the two columns give
    // different orders: by age Cole, Baker, Able, but by birth text Cole, Able, Baker.
    Athlete a = aged("Able", "A", 10);
    Athlete b = aged("Baker", "B", 9);
    Athlete c = aged("Cole", "C", 0);
    a.birthDate = test::at(2010, 10, 1);
    b.birthDate = test::at(2010, 9, 1);
    c.birthDate = test::at(2011, 1, 5);
    TeamDatabase db;
    db.athletes = {a, b, c};
    test::giveActivity(db, a, 10, 0);
    test::giveActivity(db, b, 2, 0);
    load(db);

    // The first call for a column sorts it ascending, here 0, 9, 10. The second call for the same
    // column, just below, turns the order round.
    model->sortByColumn(QStringLiteral("age"));
    EXPECT_EQ(names(), (QStringList{"Cole, C", "Baker, B", "Able, A"}));
    model->sortByColumn(QStringLiteral("age"));
    EXPECT_EQ(names(), (QStringList{"Able, A", "Baker, B", "Cole, C"}));
    // Birth sorts by its M/d/yyyy text: "1/5/2011" < "10/1/2010" < "9/1/2010".
    model->sortByColumn(QStringLiteral("birth"));
    EXPECT_EQ(names(), (QStringList{"Cole, C", "Able, A", "Baker, B"}));
    // The swims are compared as numbers: 0, 2, 10. Compared as text, "10" would come before "2"
    // and Able would stand ahead of Baker. Moving to a new column also starts ascending again.
    model->sortByColumn(QStringLiteral("swims"));
    EXPECT_EQ(names(), (QStringList{"Cole, C", "Baker, B", "Able, A"}));
    // A column that cannot sort leaves the order as it was.
    model->sortByColumn(QStringLiteral("city"));
    // The sort key still names "swims", and its flag is true for the ascending order that the rows
    // had just above. The call for "city" neither added a key nor turned the direction.
    EXPECT_EQ(model->sortOrder(), (QList<AthleteSortKey>{{QStringLiteral("swims"), true}}));
}

TEST_F(AthletesFixture, RosterKeysOfPlainAndAccentedNamesAreTheLoweredNormalizedNamesApart)
{
    // "@" and "[" stand directly before "A" and after "Z" in ASCII, and "`" and "{" directly
    // before "a" and after "z", so a lower-casing shortcut with a range wrong by one would change
    // them. One literal is split before its "e" because a C++ hex escape takes in every hex digit
    // that follows.
    const std::pair<const char*, const char*> names[] = {
        {"O'Neil", "ann"},     {"McDonald", "ZOE"},   {"de la Cruz", "Ana"}, {"Zed", "Al-Amin"},
        {"ABC123", "x|y"},     {"", ""},              {"[~]", "@`{"},        {"\xC3\x89mile", "Zo\xC3\xA9"},
        {"A\xCC\x8Angstr\xC3\xB6m", "a"}, {"Stra\xC3\x9F" "e", "Fritz"}, {"\xC4\xB0nce", "I"},
    };
    for (const auto& [last, first] : names) {
        // The expected key is built the slow way, from QString's own lower-casing and
        // plainOrderKey, so any quicker path inside rosterSortKey must give exactly the same
        // numbers, for empty names too.
        const Athlete a = athlete(last, first);
        SCOPED_TRACE(a.lastName.toStdString() + "|" + a.firstName.toStdString());
        // The 0 between the names sorts below every character, so a last name
        // that begins a longer one comes first whatever follows it.
        EXPECT_EQ(rosterSortKey(a),
                  plainOrderKey(a.lastName.toLower()) + QList<uint>{0} + plainOrderKey(a.firstName.toLower()));
    }
}

TEST_F(AthletesFixture, BirthAndJoinedTextsAreTheLocalDaysOfEveryAthleteOfALargeRoster)
{
    // More distinct moments than any small memory of days holds, some late
    // in the UTC day (the day before in the Americas), and a year under 1000.
    TeamDatabase db;
    // The moments are kept by athlete ID because the rows come back in display order, not in the
    // order in which the loop made them.
    QHash<QUuid, std::pair<QDateTime, QDateTime>> moments;
    for (int i = 0; i < 1500; ++i) {
        Athlete a = athlete("Swimmer", QByteArray::number(i).constData());
        // The dates are a week apart, so all 1500 differ. Even numbers fall at 02:30 UTC, which is
        // still the day before in zones well west of UTC, and odd ones at 23:30 UTC, which is
        // already the next day in zones to the east. Taking the UTC date instead of the local one
        // fails in either kind of zone.
        a.birthDate = QDateTime(QDate(1990, 1, 1).addDays(i * 7), QTime(i % 2 == 0 ? 2 : 23, 30), Qt::UTC);
        a.joinedDate = QDateTime(QDate(2015, 1, 1).addDays(i), QTime(12, 0), Qt::UTC);
        moments.insert(a.id, {*a.birthDate, *a.joinedDate});
        db.athletes.append(a);
    }
    Athlete old = athlete("Old", "Early");
    // The year 987 checks the padding to four digits, "0987". Month and day stay unpadded, as in
    // "3/7/0987". This athlete also has no joined date, so the joined text must be empty.
    old.birthDate = test::at(987, 3, 7);
    db.athletes.append(old);
    load(db);
    AthleteFilter all;
    all.status = AthleteStatusFilter::all;
    model->setFilter(all);

    // The expected text is worked out anew from Qt's local time conversion for each moment,
    // without any stored days, so it can show a wrong text that the model remembered.
    const auto text = [](const QDateTime& moment) {
        const QDate d = moment.toLocalTime().date();
        return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year(), 4, 10, QLatin1Char('0'));
    };
    // Twice: the second time the days come from memory.
    for (int pass = 0; pass < 2; ++pass) {
        const QList<AthleteRow> rows = model->rows();
        // 1500 swimmers and the one old athlete. The size is asserted first because a loop over
        // missing rows would otherwise pass without checking them.
        ASSERT_EQ(rows.size(), 1501);
        for (const AthleteRow& row : rows) {
            if (row.id == old.id) {
                EXPECT_EQ(row.birth, QStringLiteral("3/7/0987"));
                EXPECT_EQ(row.joined, QString());
                continue;
            }
            const auto& [birth, joined] = moments.value(row.id);
            // An assertion that stops at the first wrong day keeps one mistake in the conversion
            // from printing thousands of failures.
            ASSERT_EQ(row.birth, text(birth)) << row.name.toStdString();
            ASSERT_EQ(row.joined, text(joined)) << row.name.toStdString();
        }
    }
}

// ----- counts, summary and inspector ---------------------------------------------------

TEST_F(AthletesFixture, CountsCoverTheTeamWhateverTheOtherFilters)
{
    const Team shk = test::team("SHK", "Sharks");
    TeamDatabase db;
    db.teams = {shk};
    for (int i = 0; i < 3; ++i)
        db.athletes.append(athlete("Active", QByteArray::number(i).constData(), Gender::female, std::nullopt, shk.id));
    // These two are male as well as inactive, and the three active athletes are female. The gender
    // filter further down can then leave no row at all while both team counts stay above zero.
    for (int i = 0; i < 2; ++i) {
        Athlete gone = athlete("Gone", QByteArray::number(i).constData(), Gender::male, std::nullopt, shk.id);
        gone.isInactive = true;
        db.athletes.append(gone);
    }
    db.athletes.append(athlete("Elsewhere", "X")); // no team
    load(db);

    // A filter made from scratch shows active athletes only, so three of the five SHK athletes are
    // shown. The athlete without a team belongs to neither count.
    AthleteFilter filter;
    filter.teamID = shk.id;
    model->setFilter(filter);
    // The model does not find the shown number itself here: the caller passes the size of the
    // rows, and countsText adds the active and inactive counts of the chosen team.
    const qint64 shown = model->rows().size();
    EXPECT_EQ(model->countsText(shown), QStringLiteral("3 shown \u00B7 3 active \u00B7 2 inactive"));
    // Male and active together match nobody, so the shown number falls to 0. The counts stay at 3
    // and 2 because they follow the team and ignore the gender and the status.
    filter.gender = Gender::male;
    model->setFilter(filter);
    EXPECT_EQ(model->countsText(model->rows().size()), QStringLiteral("0 shown \u00B7 3 active \u00B7 2 inactive"));
}

TEST_F(AthletesFixture, EmptyDatabase)
{
    // Nothing is loaded first, so these are the values that a page must cope with when there are
    // no athletes, no selection and a default filter.
    EXPECT_TRUE(model->rows().isEmpty());
    EXPECT_EQ(model->countsText(0), QStringLiteral("0 shown \u00B7 0 active \u00B7 0 inactive"));
    EXPECT_EQ(model->inspectorKind(), AthletesInspectorKind::empty);
    EXPECT_EQ(model->filtersButtonTitle(), QStringLiteral("Filters"));
    // With nothing selected the toggle still has a title, "Mark Active", but is disabled. "Mark
    // Inactive" needs a selection whose athletes are all active.
    EXPECT_EQ(model->statusToggle().title, QStringLiteral("Mark Active"));
    EXPECT_FALSE(model->statusToggle().enabled);
}

TEST_F(AthletesFixture, FilterSummary)
{
    const Team shk = test::team("SHK", "Sharks");
    TeamDatabase db;
    db.teams = {shk};
    // This preference decides the gender words in the summary, so female reads "Girls" and male
    // reads "Boys" in the cases below.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    load(db);
    struct Case {
        const char* label;
        AthleteFilter filter;
        QString summary;
    };
    AthleteFilter full;
    full.teamID = shk.id;
    full.gender = Gender::female;
    full.group = QStringLiteral("A");
    full.lowAge = 8;
    full.highAge = 12;
    full.status = AthleteStatusFilter::all;
    AthleteFilter quiet; // subgroup, school year and search never show
    quiet.subgroup = QStringLiteral("1");
    quiet.schoolYear = QStringLiteral("SR");
    quiet.search = QStringLiteral("lee");
    AthleteFilter lowOnly;
    lowOnly.lowAge = 1;
    // A high age of 120 lies above the default of 109 and counts as open, so the text is "13 &
    // Over" and not a range.
    AthleteFilter olderOpen;
    olderOpen.lowAge = 13;
    olderOpen.highAge = 120;
    AthleteFilter inactive;
    // 108 is just under the default high age of 109, so the age part is written out as a range
    // even though the low age is still 0. With 109 the age part would be left out, as in the
    // default case.
    inactive.status = AthleteStatusFilter::inactive;
    inactive.highAge = 108;
    // This ID belongs to no team in the store. The team part is then empty but keeps its place,
    // which is why the expected summary begins with the separator.
    AthleteFilter goneTeam;
    goneTeam.teamID = QUuid::createUuid();
    goneTeam.gender = Gender::male;
    const Case cases[] = {
        {"full", full, QStringLiteral("SHK \u00B7 Girls \u00B7 A \u00B7 8\u201312 \u00B7 All")},
        {"default", AthleteFilter{}, QString()},
        {"quiet", quiet, QString()},
        {"low age 1", lowOnly, QStringLiteral("1 & Over")},
        {"open above", olderOpen, QStringLiteral("13 & Over")},
        {"inactive", inactive, QStringLiteral("0\u2013108 \u00B7 Inactive")},
        {"deleted team", goneTeam, QStringLiteral(" \u00B7 Boys")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        model->setFilter(c.filter);
        EXPECT_EQ(model->filterSummary(), c.summary);
    }
    // The loop ended on another filter, so the full one is set again. The title puts the summary
    // after "Filters: ", while a filter with an empty summary gives the bare "Filters" checked on
    // the empty database.
    model->setFilter(full);
    EXPECT_EQ(model->filtersButtonTitle(), QStringLiteral("Filters: SHK \u00B7 Girls \u00B7 A \u00B7 8\u201312 \u00B7 All"));
    EXPECT_EQ(model->filtersButtonSymbol(), QStringLiteral("line.3.horizontal.decrease.circle.fill"));
}

TEST_F(AthletesFixture, InspectorFollowsTheSelectionNotTheRows)
{
    // Gone is inactive and Here is active, so the default filter shows only Here. Selecting Gone
    // proves that the inspector looks the athlete up by ID in the database and not among the
    // visible rows.
    Athlete gone = aged("Gone", "Ann", 12, true);
    Athlete here = aged("Here", "Bo", 12);
    TeamDatabase db;
    db.athletes = {gone, here};
    load(db);
    model->setSelection({gone.id});
    // Hidden by the default (active) filter, yet selected and edited.
    EXPECT_EQ(names(), QStringList{"Here, Bo"});
    EXPECT_EQ(model->inspectorKind(), AthletesInspectorKind::editor);
    EXPECT_EQ(model->editedAthleteID(), gone.id);

    model->setSelection({gone.id, here.id});
    EXPECT_EQ(model->inspectorKind(), AthletesInspectorKind::multipleSelection);
    EXPECT_EQ(model->selectionCountText(), QStringLiteral("2 athletes selected"));

    // An ID that no athlete has counts as no selection for the inspector: it shows the empty state
    // instead of an editor and reports no edited athlete.
    const QUuid stale = QUuid::createUuid();
    model->setSelection({stale});
    EXPECT_EQ(model->inspectorKind(), AthletesInspectorKind::empty);
    EXPECT_FALSE(model->editedAthleteID());

    // Filter, search and sort changes leave the selection alone.
    model->setSelection({gone.id, here.id});
    // This search hides every row, so a model that trimmed its selection to the visible rows would
    // lose both IDs here.
    model->setSearch(QStringLiteral("zzz"));
    model->sortByColumn(QStringLiteral("age"));
    AthleteFilter filter = model->filter();
    filter.status = AthleteStatusFilter::inactive;
    model->setFilter(filter);
    EXPECT_EQ(model->selection(), (QSet<QUuid>{gone.id, here.id}));
}

// ----- saved settings --------------------------------------------------------------------

TEST_F(AthletesFixture, RestoringTheSavedFilter)
{
    const Team shk = test::team("SHK", "Sharks");
    TeamDatabase db;
    db.teams = {shk};
    load(db);
    struct Case {
        const char* label;
        QString team, gender, status;
        std::optional<QUuid> expectedTeam;
        std::optional<Gender> expectedGender;
        AthleteStatusFilter expectedStatus;
    };
    // A saved value that cannot be used falls back on its own and does not spoil the others. The
    // unknown team becomes no team while its "all" status is still read, and in the last case
    // team, gender and status all fall back while the group and the ages are kept.
    const Case cases[] = {
        {"known team", shk.id.toString(QUuid::WithoutBraces), "F", "inactive", shk.id, Gender::female,
         AthleteStatusFilter::inactive},
        {"unknown team", QUuid::createUuid().toString(), "X", "all", std::nullopt, Gender::mixed,
         AthleteStatusFilter::all},
        {"unreadable", "not-a-uuid", "Q", "bogus", std::nullopt, std::nullopt, AthleteStatusFilter::active},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This flag marks the keys as a filter that was really applied. While it is absent,
        // restoreFilter may take a default favourite instead.
        defaults->setValue(AthletesBrowserModel::savedKey(), true);
        defaults->setValue(AthletesBrowserModel::teamKey(), c.team);
        defaults->setValue(AthletesBrowserModel::genderKey(), c.gender);
        defaults->setValue(AthletesBrowserModel::groupKey(), QStringLiteral("A"));
        defaults->setValue(AthletesBrowserModel::lowAgeKey(), 7);
        defaults->setValue(AthletesBrowserModel::highAgeKey(), 14);
        defaults->setValue(AthletesBrowserModel::statusKey(), c.status);
        // A new model for each case keeps the filter restored by the case before from showing
        // through where the present one falls back.
        makeModel();
        model->restoreFilter();
        const AthleteFilter& f = model->filter();
        EXPECT_EQ(f.teamID, c.expectedTeam);
        EXPECT_EQ(f.gender, c.expectedGender);
        EXPECT_EQ(f.group, "A");
        EXPECT_EQ(f.lowAge, 7);
        EXPECT_EQ(f.highAge, 14);
        EXPECT_EQ(f.status, c.expectedStatus);
    }
}

TEST_F(AthletesFixture, ApplyWritesTheSevenKeysAndKeepsTheSearch)
{
    const Team shk = test::team("SHK", "Sharks");
    TeamDatabase db;
    db.teams = {shk};
    load(db);
    // The search is set before the filter is applied, and the applied filter carries a different
    // one. The check for "lee" below fails if applyFilter copies the whole filter over the
    // model's.
    model->setSearch(QStringLiteral("lee"));
    AthleteFilter chosen;
    chosen.teamID = shk.id;
    chosen.gender = Gender::male;
    chosen.group = QStringLiteral("B");
    chosen.subgroup = QStringLiteral("2"); // filters, but is not saved
    chosen.lowAge = 9;
    chosen.highAge = 10;
    chosen.status = AthleteStatusFilter::all;
    chosen.search = QStringLiteral("ignored");
    model->applyFilter(chosen);

    EXPECT_EQ(model->filter().search, "lee");
    EXPECT_EQ(model->filter().subgroup, "2");
    // The team is read back through parseUuidText, so the test holds whichever way the ID is
    // written, with or without braces.
    EXPECT_EQ(parseUuidText(defaults->stringValue(AthletesBrowserModel::teamKey())), shk.id);
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::genderKey()), "M");
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::groupKey()), "B");
    EXPECT_EQ(defaults->integerValue(AthletesBrowserModel::lowAgeKey()), 9);
    EXPECT_EQ(defaults->integerValue(AthletesBrowserModel::highAgeKey()), 10);
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::statusKey()), "all");
    EXPECT_TRUE(defaults->boolValue(AthletesBrowserModel::savedKey()));

    // A new page restores everything but the subgroup and the search.
    makeModel();
    // The first model had the subgroup and the search in memory, so only a new one shows what was
    // really saved.
    model->restoreFilter();
    EXPECT_EQ(model->filter().teamID, shk.id);
    EXPECT_EQ(model->filter().group, "B");
    EXPECT_TRUE(model->filter().subgroup.isEmpty());
    EXPECT_TRUE(model->filter().search.isEmpty());

    // Clear applies the default filter and saves its values.
    model->setSearch(QStringLiteral("kim"));
    // Clear writes the default values instead of removing the keys, and the saved flag stays set.
    // That matters on the next visit: without the flag a default favourite could come back after
    // the user cleared the filter.
    model->applyFilter(clearedAthleteFilter());
    EXPECT_EQ(model->filter().search, "kim");
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::teamKey()), "");
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::genderKey()), "");
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::groupKey()), "");
    EXPECT_EQ(defaults->integerValue(AthletesBrowserModel::lowAgeKey()), 0);
    EXPECT_EQ(defaults->integerValue(AthletesBrowserModel::highAgeKey()), 109);
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::statusKey()), "active");
    EXPECT_TRUE(defaults->boolValue(AthletesBrowserModel::savedKey()));
}

TEST_F(AthletesFixture, AStatusChangeIsWrittenAtOnce)
{
    // setFilter saves the status alone and leaves the saved flag unset. A status change by itself
    // therefore does not count as an applied filter, and a default favourite can still be used on
    // the next page.
    AthleteFilter filter = model->filter();
    filter.status = AthleteStatusFilter::inactive;
    model->setFilter(filter);
    EXPECT_EQ(defaults->stringValue(AthletesBrowserModel::statusKey()), "inactive");
    EXPECT_FALSE(defaults->contains(AthletesBrowserModel::savedKey()));
    // Other changes leave the key alone.
    defaults->remove(AthletesBrowserModel::statusKey());
    // The status key was removed just above, so it would reappear here if a search change wrote it
    // too.
    model->setSearch(QStringLiteral("x"));
    EXPECT_FALSE(defaults->contains(AthletesBrowserModel::statusKey()));
}

TEST_F(AthletesFixture, DefaultFavouriteOnlyWhileNothingIsSavedAndTheFilterIsTheDefault)
{
    const Team shk = test::team("SHK", "Sharks");
    // This favourite comes first in the list but is not marked as the default, so the test fails
    // if the model simply takes the first one.
    FavoriteFilter other;
    other.name = QStringLiteral("Other");
    other.group = QStringLiteral("Z");
    FavoriteFilter seniors;
    seniors.name = QStringLiteral("Seniors");
    seniors.teamID = shk.id;
    seniors.group = QStringLiteral("SR");
    seniors.subgroup = QStringLiteral("2");
    seniors.isDefault = true;
    TeamDatabase db;
    db.teams = {shk};
    db.favoriteFilters = {other, seniors};
    load(db);

    // Only the status is saved, without the saved flag. The restored filter then combines two
    // sources: team, group and subgroup from the favourite, and "all" from this key.
    defaults->setValue(AthletesBrowserModel::statusKey(), QStringLiteral("all"));
    model->restoreFilter();
    EXPECT_EQ(model->filter().teamID, shk.id);
    EXPECT_EQ(model->filter().group, "SR");
    EXPECT_EQ(model->filter().subgroup, "2");
    EXPECT_EQ(model->filter().status, AthleteStatusFilter::all);

    // A page whose filter was already changed keeps it.
    makeModel();
    // The search alone is enough to make the filter differ from the default, so the favourite is
    // no longer applied and the team stays unset.
    model->setSearch(QStringLiteral("kim"));
    model->restoreFilter();
    EXPECT_FALSE(model->filter().teamID);

    // Once a filter was applied, the saved one wins.
    defaults->setValue(AthletesBrowserModel::savedKey(), true);
    makeModel();
    // The flag is set but no team or group was ever written, so the saved filter reads as having
    // neither. It still wins over the favourite, whose team and group "SR" must not appear.
    model->restoreFilter();
    EXPECT_FALSE(model->filter().teamID);
    EXPECT_TRUE(model->filter().group.isEmpty());
}

TEST_F(AthletesFixture, FavouriteInTheDraftKeepsOnlyTheStatus)
{
    FavoriteFilter favourite;
    favourite.group = QStringLiteral("A");
    favourite.subgroup = QStringLiteral("1");
    favourite.schoolYear = QStringLiteral("JR");
    // The draft works on its own copy of the model's filter, so the changes below do not reach the
    // page.
    AthleteFiltersDraft draft{model->filter()};
    draft.filter.gender = Gender::male;
    draft.filter.lowAge = 9;
    draft.filter.status = AthleteStatusFilter::inactive;
    draft.filter.search = QStringLiteral("kim");
    draft.filter.keeping = {QUuid::createUuid()};
    draft.useFavorite(favourite);
    // Starting from a default filter states what the favourite resets: the gender, the low age of
    // 9, the search and the kept IDs all return to their defaults. Only the status, inactive,
    // survives from the draft.
    AthleteFilter expected;
    expected.group = QStringLiteral("A");
    expected.subgroup = QStringLiteral("1");
    expected.schoolYear = QStringLiteral("JR");
    expected.status = AthleteStatusFilter::inactive;
    EXPECT_EQ(draft.filter, expected);
}

// ----- actions -----------------------------------------------------------------------------

TEST_F(AthletesFixture, AddAthleteTakesTheFilterElseTheFirstTeam)
{
    const Team shk = test::team("SHK", "Sharks");
    const Team ray = test::team("RAY", "Rays");
    TeamDatabase db;
    db.teams = {shk, ray};
    db.preferences.defaultCountry = QStringLiteral("CAN");
    db.preferences.defaultCity = QStringLiteral("Halifax");
    db.preferences.defaultState = QStringLiteral("NS");
    db.preferences.defaultZip = QStringLiteral("B3H");
    load(db);
    // The inspector is switched off first, so the later check proves that adding an athlete opens
    // it.
    defaults->setValue(AthletesBrowserModel::inspectorKey(), false);

    AthleteFilter filter;
    filter.teamID = ray.id;
    filter.gender = Gender::male;
    filter.status = AthleteStatusFilter::inactive; // hides the new athlete
    model->setFilter(filter);
    const QUuid added = model->addAthlete();
    const Athlete* a = find(added);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->teamID, ray.id);
    EXPECT_EQ(a->gender, Gender::male);
    EXPECT_EQ(a->displayName(), "New, Athlete");
    EXPECT_EQ(a->registration.citizenship, "CAN");
    EXPECT_EQ(a->primary.city, "Halifax");
    EXPECT_EQ(a->primary.state, "NS");
    EXPECT_EQ(a->primary.zip, "B3H");
    EXPECT_EQ(store.undoActionName(), "Add Athlete");
    EXPECT_EQ(model->selection(), QSet<QUuid>{added});
    EXPECT_TRUE(model->inspectorShown());
    EXPECT_EQ(model->inspectorKind(), AthletesInspectorKind::editor);
    // The new athlete is active and the filter asks for inactive ones, so no row shows. It is
    // selected and open in the editor all the same, because the selection does not depend on the
    // rows.
    EXPECT_TRUE(model->rows().isEmpty());

    // Without a team or gender in the filter, the new athlete gets the first team in database
    // order, SHK, and female.
    model->setFilter(AthleteFilter{});
    const Athlete* second = find(model->addAthlete());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->teamID, shk.id);
    EXPECT_EQ(second->gender, Gender::female);

    // With no teams to fall back on, the new athlete has no team at all, and adding still
    // succeeds.
    load(TeamDatabase{});
    const Athlete* third = find(model->addAthlete());
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->teamID);
    EXPECT_EQ(third->gender, Gender::female);
}

TEST_F(AthletesFixture, DuplicateCopiesWithoutRegistrationOrSwims)
{
    Athlete jane = aged("Doe", "Jane", 12);
    jane.registrationID = QStringLiteral("123");
    jane.preferredName = QStringLiteral("JJ");
    jane.customValues[2] = QStringLiteral("kept");
    Athlete bo = aged("Roe", "Bo", 11);
    TeamDatabase db;
    // Bo is stored before Jane although the call names Jane first. The IDs are a set without an
    // order, so the copies must follow the database.
    db.athletes = {bo, jane};
    test::giveActivity(db, jane, 3, 1);
    load(db);

    defaults->setValue(AthletesBrowserModel::inspectorKey(), false);
    // The third ID belongs to nobody and is skipped: two athletes and two copies make four. The
    // undo name is plural because two athletes were copied.
    model->duplicateAthletes({jane.id, bo.id, QUuid::createUuid()});
    EXPECT_EQ(store.undoActionName(), "Duplicate Athletes");
    const auto& athletes = store.db().athletes;
    ASSERT_EQ(athletes.size(), 4);
    EXPECT_EQ(athletes[2].firstName, "Bo Copy"); // database order
    EXPECT_EQ(athletes[3].firstName, "Jane Copy");
    EXPECT_EQ(model->selection(), (QSet<QUuid>{athletes[2].id, athletes[3].id}));
    // Copying several athletes selects the copies but leaves the inspector closed. Copying a
    // single one, further down, opens it.
    EXPECT_FALSE(model->inspectorShown());
    // These are Jane's three results from before. The copies bring none, and her copy's row later
    // shows 0 swims.
    EXPECT_EQ(store.db().results.size(), 3);

    // Undo takes away both copies, so the last athlete after the next call is Jane's single copy.
    store.undo();
    model->duplicateAthletes({jane.id});
    EXPECT_EQ(store.undoActionName(), "Duplicate Athlete");
    const Athlete copy = store.db().athletes.last();
    EXPECT_EQ(copy.firstName, "Jane Copy");
    EXPECT_TRUE(copy.registrationID.isEmpty());
    EXPECT_EQ(copy.lastUpdated, kClock);
    EXPECT_EQ(copy.customValues, jane.customValues);
    // The whole athlete is compared, so writing the cleared registration, the new name or the new
    // stamp into the original instead of the copy would show here.
    EXPECT_EQ(*find(jane.id), jane);
    EXPECT_TRUE(model->inspectorShown());
    const QList<AthleteRow> rows = model->rows();
    const auto copyRow = std::find_if(rows.cbegin(), rows.cend(), [&](const AthleteRow& r) { return r.id == copy.id; });
    // The iterator is used just below, so the test has to stop here if the copy has no row.
    ASSERT_NE(copyRow, rows.cend());
    EXPECT_EQ(copyRow->swims, 0);
    EXPECT_EQ(copyRow->name, "Doe, JJ"); // the preferred name hides the " Copy"

    const qsizetype steps = store.undoStack().size();
    // When none of the IDs exists there is nothing to copy, and no undo step may appear.
    model->duplicateAthletes({QUuid::createUuid()});
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST_F(AthletesFixture, MarkStampsOnlyTheAthletesThatChange)
{
    Athlete active = aged("Active", "A", 10);
    Athlete inactive = aged("Inactive", "I", 10, true);
    TeamDatabase db;
    db.athletes = {active, inactive};
    load(db);
    // Taking the time one second early lets the check below accept a stamp that is stored less
    // exactly than the clock reads.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    // One of the two athletes is already inactive. Only the other may get a new stamp; the first
    // keeps kOld, so an unchanged athlete does not look recently edited.
    model->setInactive({active.id, inactive.id}, true);
    EXPECT_EQ(store.undoActionName(), "Mark Inactive");
    EXPECT_TRUE(find(active.id)->isInactive);
    EXPECT_GE(find(active.id)->lastUpdated, before);
    EXPECT_EQ(find(inactive.id)->lastUpdated, kOld);

    // A mark that changes nobody still records its step.
    const qsizetype steps = store.undoStack().size();
    model->setInactive({active.id}, true);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), "Mark Inactive");
    // An empty set records nothing.
    model->setInactive({}, false);
    EXPECT_EQ(store.undoStack().size(), steps + 1);
}

TEST_F(AthletesFixture, StatusToggleFollowsTheSelection)
{
    Athlete a = aged("A", "A", 10);
    Athlete b = aged("B", "B", 10);
    Athlete c = aged("C", "C", 10);
    Athlete off = aged("Off", "O", 10, true);
    TeamDatabase db;
    db.athletes = {a, b, c, off};
    load(db);

    model->toggleSelectionInactive(); // nothing selected: nothing happens
    EXPECT_TRUE(store.undoStack().isEmpty());

    // All three are active, so the toggle offers "Mark Inactive". The call is one undo step for
    // the whole selection, and the single undo below brings all three back.
    model->setSelection({a.id, b.id, c.id});
    AthletesStatusToggle toggle = model->statusToggle();
    EXPECT_EQ(toggle.title, "Mark Inactive");
    EXPECT_EQ(toggle.symbol, "person.crop.circle.badge.xmark");
    EXPECT_TRUE(toggle.enabled);
    model->toggleSelectionInactive();
    EXPECT_EQ(store.undoActionName(), "Mark Inactive");
    EXPECT_TRUE(find(a.id)->isInactive && find(b.id)->isInactive && find(c.id)->isInactive);
    store.undo();
    EXPECT_FALSE(find(a.id)->isInactive || find(b.id)->isInactive || find(c.id)->isInactive);

    // One inactive athlete in the selection is enough to turn the offer into "Mark Active". Only
    // that one changes and is stamped, while the two that were active already keep kOld.
    model->setSelection({a.id, b.id, off.id});
    toggle = model->statusToggle();
    EXPECT_EQ(toggle.title, "Mark Active");
    EXPECT_EQ(toggle.symbol, "person.crop.circle.badge.checkmark");
    model->toggleSelectionInactive();
    EXPECT_EQ(store.undoActionName(), "Mark Active");
    EXPECT_FALSE(find(off.id)->isInactive);
    EXPECT_NE(find(off.id)->lastUpdated, kOld);
    EXPECT_EQ(find(a.id)->lastUpdated, kOld);

    // A row menu's set, not the selection.
    model->setInactive({c.id}, true);
    EXPECT_TRUE(find(c.id)->isInactive);
    EXPECT_FALSE(find(a.id)->isInactive);
    // The selection is still the one set before, since acting on a row outside it must not move
    // it.
    EXPECT_EQ(model->selection(), (QSet<QUuid>{a.id, b.id, off.id}));
}

TEST_F(AthletesFixture, MoveAndSetGroupTouchOneFieldEach)
{
    const Team shk = test::team("SHK", "Sharks");
    const Team ray = test::team("RAY", "Rays");
    // RAY is already the second team and becomes the target of the move. This shows that moving
    // writes the primary team only and neither clears nor swaps the second, so both end up as RAY.
    Athlete a = aged("A", "A", 10);
    a.teamID = shk.id;
    a.team2ID = ray.id;
    a.groupCode = QStringLiteral("A");
    a.subgroupCode = QStringLiteral("1");
    TeamDatabase db;
    db.teams = {shk, ray};
    db.athletes = {a};
    Code gold;
    gold.code = QStringLiteral("Gold");
    Code blue;
    blue.code = QStringLiteral("Blue");
    db.codes = {gold, blue};
    load(db);

    // The teams come in database order, with SHK before RAY. The groups are sorted by code, so
    // Blue precedes Gold although it was stored after it, and an entry with an empty code comes
    // first to take the group away.
    EXPECT_EQ(model->teamChoices(), (QList<std::pair<QString, QUuid>>{{"SHK", shk.id}, {"RAY", ray.id}}));
    EXPECT_EQ(model->groupChoices(), (QList<std::pair<QString, QString>>{{"(none)", ""}, {"Blue", "Blue"}, {"Gold", "Gold"}}));

    model->moveToTeam({a.id}, ray.id);
    EXPECT_EQ(store.undoActionName(), "Move to Team");
    EXPECT_EQ(find(a.id)->teamID, ray.id);
    EXPECT_EQ(find(a.id)->team2ID, ray.id);
    // Moving to a team does not renew the stamp, and neither does setting the group below. Marking
    // active or inactive does.
    EXPECT_EQ(find(a.id)->lastUpdated, kOld);

    // The empty code is the value behind "(none)". It clears the group but leaves the subgroup, so
    // the row's group text afterwards is only "1".
    model->setGroup({a.id}, QString());
    EXPECT_EQ(store.undoActionName(), "Set Group");
    EXPECT_TRUE(find(a.id)->groupCode.isEmpty());
    EXPECT_EQ(find(a.id)->subgroupCode, "1");
    EXPECT_EQ(find(a.id)->lastUpdated, kOld);
    EXPECT_EQ(model->rows().first().group, "1");
}

TEST_F(AthletesFixture, DeleteAsksCountsAndUndoesAsOneStep)
{
    Athlete solo = aged("Solo", "S", 10);
    Athlete swimmer = aged("Swim", "W", 10);
    Athlete other = aged("Other", "O", 10);
    TeamDatabase db;
    db.athletes = {solo, swimmer, other};
    test::giveActivity(db, swimmer, 2, 1);
    test::giveActivity(db, other, 1, 0);
    load(db);
    // The saved form of the whole database is kept so that the last check can compare everything
    // after the undo: athletes, results, entries and their order.
    const QByteArray original = test::savedContent(store.db());

    model->setSelection({solo.id, other.id});
    // The fixture answers the question with this value. A refusal must leave the database as it
    // was, and the question must still have been asked exactly once.
    answer = false;
    EXPECT_FALSE(model->confirmAndDelete({solo.id}));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0].first, "Delete 1 athlete?");
    EXPECT_EQ(questions[0].second,
              "This also deletes their 0 results and any entries. Consider marking them inactive instead.");
    EXPECT_EQ(store.db().athletes.size(), 3);

    answer = true;
    EXPECT_TRUE(model->confirmAndDelete({solo.id}));
    EXPECT_EQ(store.undoActionName(), "Delete Athlete");
    // Only the deleted athlete leaves the selection. The other one stays selected, so the page
    // keeps its place after a partial delete.
    EXPECT_EQ(model->selection(), QSet<QUuid>{other.id});
    // Undoing here brings Solo back, so the next delete really covers three athletes and the final
    // comparison starts from the original content.
    store.undo();

    // The question adds up the results of all three athletes, 0 + 2 + 1 = 3. Results and entries
    // go in the same step as the athletes, so the one undo below restores them all.
    EXPECT_TRUE(model->confirmAndDelete({solo.id, swimmer.id, other.id}));
    EXPECT_EQ(questions.last().first, "Delete 3 athletes?");
    EXPECT_EQ(questions.last().second,
              "This also deletes their 3 results and any entries. Consider marking them inactive instead.");
    EXPECT_EQ(store.undoActionName(), "Delete Athletes");
    EXPECT_TRUE(store.db().athletes.isEmpty());
    EXPECT_TRUE(store.db().results.isEmpty());
    EXPECT_TRUE(store.db().entries.isEmpty());
    store.undo();
    EXPECT_EQ(test::savedContent(store.db()), original);
}

TEST_F(AthletesFixture, DeleteLeavesStaleIDsAndTheirResultsAlone)
{
    Athlete kept = aged("Kept", "K", 10);
    Athlete target = aged("Target", "T", 10);
    // This ID has a result but no athlete, which makes it possible to tell deleting by the IDs
    // given from deleting by the athletes found.
    const QUuid stale = QUuid::createUuid();
    TeamDatabase db;
    db.athletes = {kept, target};
    // A result still pointing at an athlete that no longer exists.
    SwimResult orphan;
    orphan.athleteID = stale;
    orphan.time = 40;
    db.results.append(orphan);
    load(db);

    model->setSelection({target.id, stale});
    // Only Target exists, so the question speaks of 1 athlete and 0 results and the orphan result
    // is left in place. The stale ID still leaves the selection along with Target.
    EXPECT_TRUE(model->confirmAndDelete(model->selection()));
    EXPECT_EQ(questions.last().first, "Delete 1 athlete?");
    EXPECT_EQ(questions.last().second,
              "This also deletes their 0 results and any entries. Consider marking them inactive instead.");
    EXPECT_EQ(store.undoActionName(), "Delete Athlete");
    EXPECT_EQ(store.db().results.size(), 1);
    EXPECT_TRUE(model->selection().isEmpty());

    // Nothing that exists: no question, no edit.
    const qsizetype steps = store.undoStack().size();
    const qsizetype asked = questions.size();
    EXPECT_FALSE(model->confirmAndDelete({stale}));
    EXPECT_EQ(questions.size(), asked);
    EXPECT_EQ(store.undoStack().size(), steps);
}

TEST_F(AthletesFixture, OpenInEditor)
{
    Athlete a = aged("A", "A", 10);
    Athlete b = aged("B", "B", 10);
    TeamDatabase db;
    db.athletes = {a, b};
    load(db);
    defaults->setValue(AthletesBrowserModel::inspectorKey(), false);
    model->setSelection({a.id, b.id});
    // An empty set does nothing, so the inspector stays closed. The next call, with two athletes,
    // opens it.
    model->editAthletes({});
    EXPECT_FALSE(model->inspectorShown());
    model->editAthletes({a.id, b.id});
    EXPECT_TRUE(model->inspectorShown());
    EXPECT_EQ(model->selection().size(), 2);
    // Editing one athlete makes it the whole selection, replacing the two selected before.
    model->editAthletes({b.id});
    EXPECT_EQ(model->selection(), QSet<QUuid>{b.id});
}

TEST_F(AthletesFixture, MergeNeedsTwoAthletesAndSelectsTheSurvivor)
{
    // The stored order and the mixed capitals are both misleading. By plain code points the order
    // would be "Adams", "Zed", "adams", so the request matches only if the names are lower-cased
    // first.
    Athlete zed = aged("Zed", "Amy", 10);
    Athlete adams = aged("adams", "Bea", 10);
    Athlete adamsToo = aged("Adams", "Al", 10);
    TeamDatabase db;
    db.athletes = {zed, adams, adamsToo};
    load(db);
    int requested = 0;
    QObject::connect(model.get(), &AthletesBrowserModel::mergeRequested, [&] { ++requested; });

    model->setSelection({zed.id});
    EXPECT_FALSE(model->offersMergeAthletes());
    // One of the two IDs belongs to nobody, which leaves a single athlete to merge. The call must
    // refuse and send no signal, so the number of IDs alone does not decide.
    EXPECT_FALSE(model->mergeAthletes({zed.id, QUuid::createUuid()}));
    EXPECT_EQ(requested, 0);

    model->setSelection({zed.id, adams.id, adamsToo.id});
    EXPECT_TRUE(model->offersMergeAthletes());
    ASSERT_TRUE(model->mergeAthletes(model->selection()));
    EXPECT_EQ(requested, 1);
    ASSERT_TRUE(model->mergeRequest());
    // By lower-cased last|first: "adams|al", "adams|bea", "zed|amy".
    EXPECT_EQ(model->mergeRequest()->athleteIDs, (QList<QUuid>{adamsToo.id, adams.id, zed.id}));
    // Completing the merge only moves the selection to the survivor. The request itself is dropped
    // when the sheet closes, in the call after it.
    model->mergeCompleted(adamsToo.id);
    EXPECT_EQ(model->selection(), QSet<QUuid>{adamsToo.id});
    model->mergeSheetClosed();
    EXPECT_FALSE(model->mergeRequest());

    model->findDuplicates();
    EXPECT_TRUE(model->showDuplicates());
    model->duplicatesSheetClosed();
    EXPECT_FALSE(model->showDuplicates());
}

TEST_F(AthletesFixture, ImportRosterOpensTheImportPage)
{
    model->importRoster();
    EXPECT_EQ(navigation.selection(), SidebarItem::importData);
}

TEST_F(AthletesFixture, RowMenuStatesBySize)
{
    // These IDs belong to no athlete, so the answers can only come from the size of the set.
    // Editing needs exactly one, merging at least two, and an empty set turns everything off.
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const AthleteRowMenuState none = model->menuState({});
    EXPECT_FALSE(none.edit || none.duplicate || none.merge || none.mark || none.remove);
    const AthleteRowMenuState one = model->menuState({a});
    EXPECT_TRUE(one.edit && one.duplicate && one.mark && one.remove);
    EXPECT_FALSE(one.merge);
    const AthleteRowMenuState two = model->menuState({a, b});
    EXPECT_FALSE(two.edit);
    EXPECT_TRUE(two.merge && two.duplicate && two.mark && two.remove);
}

} // namespace
} // namespace qvl
