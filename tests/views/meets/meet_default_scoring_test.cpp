/*
 * Checks that the different ways for a meet to get its scoring all end in the same settings for a
 * given format. Each helper runs the real code of one way on a small database or a bare meet and
 * returns the scoring that came out. The single test compares these, and the shared default
 * function, with values written out by hand.
 */
#include "meets_fixture.h"

#include "io/import/meet_events_import.h"
#include "model/json_coding.h"
#include "sync/backup/hrn_import.h"
#include "sync/mappings/meet_payload_reader.h"
#include "sync/wire/wire_json.h"
#include "views/meets/meets_page_model.h"
#include "views/meets/scoring_editor_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace meet_default_scoring_test {

// What a meet scored in `format` starts with, written out in full so that a
// path that builds its own settings, or a change to the shared ones, fails.
MeetScoringSettings expectedScoring(ScoringFormat format)
{
    MeetScoringSettings s;
    // The one field that depends on the argument; points and limits are the same for each format.
    s.format = format;
    s.customIndividual = {20, 17, 16, 15, 14, 13, 12, 11, 9, 7, 6, 5, 4, 3, 2, 1};
    s.customRelay = {40, 34, 32, 30, 28, 26, 24, 22, 18, 14, 12, 10, 8, 6, 4, 2};
    s.customMaxIndividualScorers = 0;
    s.customMaxRelayScorers = 0;
    s.scoreDiving = true;
    s.scoreExhibition = false;
    s.combineGenders = false;
    s.teamIDs.clear();
    return s;
}

class MeetDefaultScoringTest : public test::MeetsFixture {
protected:
    // The page takes the format from the preferences. Loading a new database first also removes
    // the meet of the previous round, so exactly one must exist afterwards.
    std::optional<MeetScoringSettings> fromMeetsPage(ScoringFormat format)
    {
        TeamDatabase db;
        db.preferences.defaultScoringFormat = format;
        load(db);
        MeetsPageModel page(store, nav, *dataWindow, *defaults);
        page.addMeet();
        if (store.db().meets.size() != 1)
            return std::nullopt;
        return store.db().meets.first().scoring;
    }

    // Starts from an unscored meet and switches scoring on, which must pick up the preferred
    // format.
    std::optional<MeetScoringSettings> fromScoringEditor(ScoringFormat format)
    {
        TeamDatabase db;
        db.preferences.defaultScoringFormat = format;
        const Meet meet = test::meetOn(QStringLiteral("Dual"), -3, -3);
        db.meets = {meet};
        load(db);
        MeetScoringModel(store, meet.id).setScored(true);
        return stored(meet.id)->scoring;
    }

    // Here the format comes from the backup, and the preferences are left alone.
    static std::optional<MeetScoringSettings> fromBackupImport(ScoringFormat format)
    {
        TeamDatabase db;
        const Meet meet = test::meetOn(QStringLiteral("Dual"), -3, -3);
        db.meets = {meet};
        HRNMeet backup;
        backup.scoringFormat = format;
        HRNImportContext context;
        applyHRNMeetSettings(backup, meet.id, db, context);
        return db.meets.first().scoring;
    }

    static std::optional<MeetScoringSettings> fromSyncedMeet(ScoringFormat format)
    {
        HRNMeet decoded;
        decoded.scoringFormat = format;
        Meet meet;
        // The empty JSON object adds no fields, so the format can come from `decoded` alone.
        MeetPayloadReader::applyMeetFields(decoded, WireJSON::read("{}"), meet, true);
        return meet.scoring;
    }

    static std::optional<MeetScoringSettings> fromEventsImport(ScoringFormat format)
    {
        TeamDatabase db;
        db.preferences.defaultScoringFormat = format;
        MeetEventsFile file;
        file.name = QStringLiteral("Invitational");
        // The file names no format, so the new meet must take the preferred one.
        MeetEventsImport::apply(file, MeetEventsImport::Destination::newMeet(), false, false, db);
        if (db.meets.size() != 1)
            return std::nullopt;
        return db.meets.first().scoring;
    }
};

TEST_F(MeetDefaultScoringTest, EveryWayInGivesTheSameScoringForEachFormat)
{
    // Walks the enum's own case list, so a format added there is tested too.
    for (const auto& entry : EnumTraits<ScoringFormat>::cases) {
        const ScoringFormat format = entry.value;
        SCOPED_TRACE(rawValue(format).toStdString());
        const MeetScoringSettings expected = expectedScoring(format);
        EXPECT_EQ(defaultMeetScoring(format), expected);
        const struct {
            const char* path;
            std::optional<MeetScoringSettings> scoring;
        } paths[] = {
            {"meets page", fromMeetsPage(format)},
            {"scoring editor", fromScoringEditor(format)},
            {"backup import", fromBackupImport(format)},
            {"synced meet", fromSyncedMeet(format)},
            {"events import", fromEventsImport(format)},
        };
        for (const auto& p : paths) {
            SCOPED_TRACE(p.path);
            // An ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE(p.scoring.has_value());
            EXPECT_EQ(*p.scoring, expected);
        }
    }
}

} // namespace meet_default_scoring_test
} // namespace qvl
