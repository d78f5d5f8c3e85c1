/*
 * Pins the words, symbols and coded names of the sync datasets, the record names built from them,
 * the titles of items and the stable bytes of the encoder. The dataset tests walk allCases, so the
 * expected rows stand in case order, and a new case fails the size check until it has a row.
 * Record names are checked against hand-written texts and by building and parsing one for each
 * dataset. The date titles depend on settings of the whole process: the default locale, swapped
 * for one scope at a time, and the time zone.
 */
#include "sync/wire/item_titles.h"
#include "sync/wire/sync_dataset.h"
#include "sync/wire/sync_json_encoder.h"

#include "model/facility.h"
#include "platform/symbol_icons.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace qvl::sync_dataset_test {

// Sets the default locale for one scope and restores it after.
class ScopedLocale {
public:
    // m_saved is constructed before this body runs, and a default-constructed QLocale takes the
    // default locale in force, so it already holds the old one when setDefault replaces it.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace qvl::sync_dataset_test

namespace qvl {

using namespace sync_dataset_test;

TEST(SyncDataset, TableOfWordsAndSymbolsInCaseOrder)
{
    struct Row {
        const char* raw;
        const char* pluralNoun;
        // The noun for a count of exactly 1; the field after it serves the other counts tried
        // below.
        const char* one;
        const char* other;
        const char* singularTitle;
        const char* pluralTitle;
        const char* displayName;
        const char* symbolName;
    };
    // Row i is compared with case i, so a case moved or added needs its row moved or added in the
    // same place.
    const Row rows[] = {
        {"teams", "teams", "team", "teams", "Team", "Teams", "Teams & athletes", "person.3"},
        {"meets", "meets", "meet", "meets", "Meet", "Meets", "Meets & entries", "calendar"},
        {"teamRecords", "records", "record", "records", "Record", "Records", "Records", "trophy"},
        {"timeStandards", "time standard sets", "time standard set", "time standard sets", "Time Standard Set",
         "Time Standard Sets", "Standards", "flag.checkered"},
        {"facilities", "facilities", "facility", "facilities", "Facility", "Facilities", "Facilities", "building.2"},
        {"swimResults", "swims", "swim", "swims", "Swim", "Swims", "Swim history", "clock.arrow.circlepath"},
        {"practiceEntries", "practices", "practice", "practices", "Practice", "Practices", "Practices",
         "figure.pool.swim"},
        {"practiceGroups", "practice groups", "practice group", "practice groups", "Practice Group",
         "Practice Groups", "Practice groups", "person.2.circle"},
        {"attendanceSessions", "attendance days", "attendance day", "attendance days", "Attendance Day",
         "Attendance Days", "Attendance", "checkmark.circle"},
        {"attendanceCodes", "attendance codes", "attendance code list", "attendance codes", "Attendance Codes",
         "Attendance Codes", "Attendance codes", "tag"},
    };
    const auto datasets = allCases<SyncDataset>();
    // Stops the test before the loop, which indexes rows by the number of datasets and would
    // otherwise read past the array.
    ASSERT_EQ(datasets.size(), std::size(rows));
    for (size_t i = 0; i < datasets.size(); ++i) {
        const SyncDataset d = datasets[i];
        const Row& r = rows[i];
        EXPECT_EQ(caseIndex(d), int(i));
        EXPECT_EQ(rawValue(d), QLatin1String(r.raw));
        EXPECT_EQ(enumFromRaw<SyncDataset>(QString::fromLatin1(r.raw)), d);
        EXPECT_EQ(pluralNoun(d), QLatin1String(r.pluralNoun)) << r.raw;
        EXPECT_EQ(noun(d, 1), QLatin1String(r.one)) << r.raw;
        // Just 1 takes the singular: zero, negative and large counts take the plural, so -1 gives
        // "swims" and not "swim".
        for (qint64 count : {qint64(0), qint64(2), qint64(-1), qint64(100)})
            EXPECT_EQ(noun(d, count), QLatin1String(r.other)) << r.raw << " " << count;
        EXPECT_EQ(singularTitle(d), QLatin1String(r.singularTitle)) << r.raw;
        EXPECT_EQ(pluralTitle(d), QLatin1String(r.pluralTitle)) << r.raw;
        EXPECT_EQ(displayName(d), QLatin1String(r.displayName)) << r.raw;
        EXPECT_EQ(symbolName(d), QLatin1String(r.symbolName)) << r.raw;
    }
    EXPECT_EQ(noun(SyncDataset::swimResults, 0), QStringLiteral("swims"));
    EXPECT_EQ(noun(SyncDataset::swimResults, 1), QStringLiteral("swim"));
    EXPECT_EQ(noun(SyncDataset::swimResults, -1), QStringLiteral("swims"));
    // One item is the whole list of codes: one of it is never "1 attendance
    // codes".
    EXPECT_EQ(noun(SyncDataset::attendanceCodes, 1), QStringLiteral("attendance code list"));
}

// Follows each symbol name to its resource path and checks the icon twice. A file on disk that
// icons.qrc does not list would not be built into the resources, and a listed name alone does not
// show that its file exists.
TEST(SyncDataset, EverySymbolResolvesToAShippedIcon)
{
    QFile qrc(QStringLiteral(QVL_RESOURCES_DIR "/icons.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QByteArray listing = qrc.readAll();
    for (SyncDataset d : allCases<SyncDataset>()) {
        const QString resource = symbolIconResource(symbolName(d));
        ASSERT_TRUE(resource.startsWith(QStringLiteral(":/"))) << symbolName(d).toStdString();
        // Drops the leading ":/", which the assertion above has made sure of, leaving the path
        // relative to the resources folder as the listing writes it: ":/a/b.svg" gives "a/b.svg".
        const QString relative = resource.mid(2);
        EXPECT_TRUE(QFile::exists(QStringLiteral(QVL_RESOURCES_DIR "/") + relative)) << relative.toStdString();
        EXPECT_TRUE(listing.contains("<file>" + relative.toUtf8() + "</file>")) << relative.toStdString();
    }
}

// Raw values are matched exactly: "Teams" fails on its capital, "swims" is the noun and not the
// raw value "swimResults", and the number 3 is not taken as a case index.
TEST(SyncDataset, CodedAsItsRawValueAndUnknownTextsFail)
{
    EXPECT_EQ(writeJson(SyncDataset::swimResults), QJsonValue(QStringLiteral("swimResults")));
    EXPECT_EQ(readJson<SyncDataset>(QJsonValue(QStringLiteral("attendanceCodes"))), SyncDataset::attendanceCodes);
    EXPECT_THROW(readJson<SyncDataset>(QJsonValue(QStringLiteral("Teams"))), JsonReadError);
    EXPECT_THROW(readJson<SyncDataset>(QJsonValue(QStringLiteral("swims"))), JsonReadError);
    EXPECT_THROW(readJson<SyncDataset>(QJsonValue(3)), JsonReadError);
}

// A name is a dataset's raw value, an underscore and a key. The split is at the first underscore,
// so "swimResults_a_b" gives the key "a_b" and "meets__" the key "_"; this works because no raw
// value holds an underscore. An empty key, an unknown or miscased dataset and a missing underscore
// give none.
TEST(SyncRecordNames, Parse)
{
    struct Case {
        const char* name;
        std::optional<SyncRecordName> expected;
    };
    const Case cases[] = {
        {"teams_0F8E2C1A-1111-4222-8333-944455556666",
         SyncRecordName{SyncDataset::teams, QStringLiteral("0F8E2C1A-1111-4222-8333-944455556666")}},
        {"swimResults_a_b", SyncRecordName{SyncDataset::swimResults, QStringLiteral("a_b")}},
        {"attendanceCodes_all", SyncRecordName{SyncDataset::attendanceCodes, QStringLiteral("all")}},
        {"meets__", SyncRecordName{SyncDataset::meets, QStringLiteral("_")}},
        {"teams_", std::nullopt},
        {"Teams_x", std::nullopt},
        {"teams", std::nullopt},
        {"_x", std::nullopt},
        {"", std::nullopt},
        {"swims_x", std::nullopt},
        {"teams x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseSyncRecordName(QString::fromLatin1(c.name)), c.expected) << c.name;
    // The other way round: the key holds an underscore of its own, so building and parsing must
    // agree on which one separates.
    for (SyncDataset d : allCases<SyncDataset>()) {
        const QString name = syncRecordName(d, QStringLiteral("k_1"));
        EXPECT_EQ(parseSyncRecordName(name), (SyncRecordName{d, QStringLiteral("k_1")})) << name.toStdString();
    }
}

// trimmedText returns its fallback as given when nothing is left of the text, so "  Untitled "
// keeps its spaces.
TEST(ItemTitles, TrimmedTextAndTitleWithDetail)
{
    EXPECT_EQ(trimmedText(QStringLiteral("  Ann \n"), QStringLiteral("x")), QStringLiteral("Ann"));
    EXPECT_EQ(trimmedText(QStringLiteral("  \n "), QStringLiteral("  Untitled ")), QStringLiteral("  Untitled "));
    EXPECT_EQ(trimmedText(QString(), QStringLiteral("Untitled")), QStringLiteral("Untitled"));

    // A detail with text left after trimming goes in front with a dash, and the fallback is then
    // ignored. Otherwise a fallback with text left goes behind in parentheses, and with neither
    // the two texts stand alone, joined by one space, even when both are empty.
    struct Case {
        const char* first;
        const char* second;
        std::optional<QString> detail;
        const char* fallback;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"Ann", "Lee", QStringLiteral("  Sharks  "), "ignored", u"Sharks \u2014 Ann Lee"},
        {"Ann", "Lee", std::nullopt, "", u"Ann Lee"},
        {"Ann", "Lee", QStringLiteral(""), "Sharks", u"Ann Lee (Sharks)"},
        {"Ann", "Lee", QStringLiteral(" \n"), " Sharks\t", u"Ann Lee (Sharks)"},
        {"Ann", "Lee", std::nullopt, "   ", u"Ann Lee"},
        {" Ann", "Lee ", std::nullopt, "", u" Ann Lee "}, // the two texts are not trimmed
        {"", "", std::nullopt, "", u" "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleWithDetail(QString::fromLatin1(c.first), QString::fromLatin1(c.second), c.detail,
                                  QString::fromLatin1(c.fallback)),
                  QString::fromUtf16(c.expected))
            << c.first << "|" << c.second << "|" << c.fallback;
}

TEST(ItemTitles, DateTitleInTheUsersLocaleAndZone)
{
    // 03:30 UTC on 6 March is still 5 March in New York (the tests' zone).
    const QDateTime moment(QDate(2024, 3, 6), QTime(3, 30), Qt::UTC);
    {
        // The locale is put back at the end of the block, so neither title depends on the other's
        // locale and later tests see the default they started with.
        const ScopedLocale american(QLocale(QLocale::English, QLocale::UnitedStates));
        // A title made in UTC would name Wednesday, March 6.
        EXPECT_EQ(syncItemDateTitle(moment), QStringLiteral("Tue, Mar 5, 2024"));
    }
    {
        const ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(syncItemDateTitle(moment), QStringLiteral("Di., 5. M\u00e4rz 2024"));
    }
}

TEST(SyncJSONEncoder, SameItemSameBytes)
{
    Facility pool;
    pool.id = QUuid::fromString(u"0F8E2C1A-1111-4222-8333-944455556666");
    pool.name = QStringLiteral("East / West");
    pool.lanes = 8;
    const SyncJSONEncoder encoder = makeSyncJSONEncoder();
    const auto first = encoder.encode(pool);
    ASSERT_TRUE(first.has_value());
    // A second encoder must agree with the first, so the bytes do not depend on which instance
    // wrote them.
    EXPECT_EQ(makeSyncJSONEncoder().encode(pool), first);
    // The comma right after the 8 shows that the count is written as an integer, with no ".0".
    EXPECT_TRUE(first->contains("\"lanes\":8,")) << first->toStdString();
    EXPECT_TRUE(first->contains("\"name\":\"East \\/ West\"")) << first->toStdString();
    // Encoding the tree read from the bytes must give them back, so an item kept as a WireJSON
    // tree and the item itself encode alike.
    EXPECT_EQ(encoder.encode(WireJSON::read(*first)), *first);
}

} // namespace qvl
