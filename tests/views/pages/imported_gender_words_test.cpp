// The words a meet's events are titled with after the import of a results or
// entries file: a youth meet's file names its events for boys and girls, and
// a database that gets its first meet from such a file titles them so, where
// a coach has seen no other words yet.

#include "io/hy3_import.h"

#include "common/test_support.h"
#include "formats/hytek/hy3_file.h"
#include "store/database_store.h"
#include "store/document/text_decoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace imported_gender_words_test {
namespace {

HY3File fixture(const char* name)
{
    return HY3File::parse(decodeTextFile(test::readFixture(QStringLiteral("hytek/") + QString::fromUtf8(name))));
}

const char* const kYouth = "Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3";
const char* const kCollege
    = "Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  Knox-SE-001.hy3";

struct Case {
    const char* name;
    const char* file;
    bool earlierMeet;          // the database already holds a meet
    GenderDesignation before;  // the database's words before the import
    GenderDesignation after;
};

TEST(ImportedGenderWords, AFirstYouthMeetIsTitledForGirlsAndBoys)
{
    const Case cases[] = {
        {"youth results into a new database", kYouth, false, GenderDesignation::menWomen,
         GenderDesignation::boysGirls},
        {"youth relays and swims of several teams", "mm2_2_0fg_relay_multi_team.hy3", false,
         GenderDesignation::menWomen, GenderDesignation::boysGirls},
        {"college results stay men and women", kCollege, false, GenderDesignation::menWomen,
         GenderDesignation::menWomen},
        {"college entries stay men and women", "TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3",
         false, GenderDesignation::menWomen, GenderDesignation::menWomen},
        {"a database with meets keeps its words", kYouth, true, GenderDesignation::menWomen,
         GenderDesignation::menWomen},
        {"words chosen before are kept", kYouth, false, GenderDesignation::maleFemale,
         GenderDesignation::maleFemale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db = DatabaseStore::newDatabase();
        db.preferences.genderDesignation = c.before;
        if (c.earlierMeet)
            (void)importHY3File(fixture(kCollege), QString::fromUtf8(kCollege), db, ImportOptions{});
        const qsizetype meetsBefore = qsizetype(db.meets.size());
        (void)importHY3File(fixture(c.file), QString::fromUtf8(c.file), db, ImportOptions{});
        ASSERT_EQ(qsizetype(db.meets.size()), meetsBefore + 1);
        EXPECT_EQ(db.preferences.genderDesignation, c.after);
    }
}

TEST(ImportedGenderWords, TheYouthMeetsEventsReadGirlsAndBoys)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    (void)importHY3File(fixture(kYouth), QString::fromUtf8(kYouth), db, ImportOptions{});
    ASSERT_EQ(db.meets.size(), 1u);
    const std::vector<MeetEvent>& events = db.meets.front().events;
    ASSERT_FALSE(events.empty());
    for (const MeetEvent& e : events) {
        const QString title = e.title(db.preferences.genderDesignation, db.preferences.openDesignation);
        SCOPED_TRACE(title.toStdString());
        EXPECT_FALSE(title.startsWith(QLatin1String("Women")) || title.startsWith(QLatin1String("Men")));
        if (e.gender == Gender::female) {
            EXPECT_TRUE(title.startsWith(QLatin1String("Girls ")));
        } else if (e.gender == Gender::male) {
            EXPECT_TRUE(title.startsWith(QLatin1String("Boys ")));
        }
    }
}

} // namespace
} // namespace imported_gender_words_test
} // namespace qvl
