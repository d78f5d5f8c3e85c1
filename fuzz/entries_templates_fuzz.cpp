// The user's entries templates as the stored settings value, which anything
// may have written: the list read, written and read again equal; every
// template read lays out a small meet's entries without a crash, and every
// line has as many cells as the template's chosen columns once split by its
// delimiter with quotes honoured.

#include "fuzz/fuzz_target.h"
#include "reports/entries_export/entries_csv_builder.h"
#include "reports/entries_export/entries_csv_template_store.h"

namespace {

using namespace qvl;

// Cells of one line: the delimiter outside double quotes separates, a
// doubled quote inside quotes is one quote.
qsizetype cellCount(const QString& line, const QString& delimiter)
{
    qsizetype cells = 1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                    ++i;
                else
                    quoted = false;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (QStringView(line).mid(i).startsWith(delimiter)) {
            ++cells;
        }
    }
    QVL_FUZZ_CHECK(!quoted);
    return cells;
}

struct SmallMeet {
    TeamDatabase db;
    Meet meet;
    std::vector<EntryExportRecord> records;
};

// Two swimmers, a typed name and a relay with three legs, in a meet whose
// days are fixed.
const SmallMeet& smallMeet()
{
    static const SmallMeet made = [] {
        SmallMeet m;
        Team team;
        team.code = QStringLiteral("SHK");
        team.name = QStringLiteral("Sharks, \"Harbor\"");
        Athlete ann;
        ann.teamID = team.id;
        ann.lastName = QStringLiteral("Lee");
        ann.firstName = QStringLiteral("Ann");
        ann.birthDate = fuzz::fixedMoment().addYears(-12);
        ann.nameKana = QStringLiteral("リー\nアン");
        Athlete bob = ann;
        bob.id = QUuid::createUuid();
        bob.lastName = QStringLiteral("=Bob;\t");
        bob.birthDate.reset();
        m.meet.name = QStringLiteral("Open; \"Fuzz\", 2027");
        m.meet.startDate = fuzz::fixedMoment();
        m.meet.endDate = fuzz::fixedMoment();
        m.meet.courseMode.raw = QStringLiteral("L");
        MeetEvent free;
        free.number = 1;
        MeetEvent relay;
        relay.number = 2;
        relay.letter = QStringLiteral("A");
        relay.isRelay = true;
        relay.distance = 200;
        m.meet.events = {free, relay};
        const auto entry = [&](const MeetEvent& e) {
            MeetEntry x;
            x.meetID = m.meet.id;
            x.eventID = e.id;
            x.teamID = team.id;
            x.isRelay = e.isRelay;
            x.createdAt = fuzz::fixedMoment();
            return x;
        };
        MeetEntry a = entry(free);
        a.athleteID = ann.id;
        a.customTime = 65.32;
        a.notes = QStringLiteral("line\r\nbreak");
        MeetEntry b = entry(free);
        b.athleteID = bob.id;
        MeetEntry typed = entry(free);
        typed.manualAthleteName = QStringLiteral(" Mary  Jo Smith ");
        MeetEntry r = entry(relay);
        r.relayLetter = QStringLiteral("b");
        r.relayLegs = {ann.id, std::nullopt, bob.id};
        m.db.teams = {team};
        m.db.athletes = {ann, bob};
        m.db.meets = {m.meet};
        for (const auto& e : {a, b, typed, r})
            m.db.entries.append(e);
        const DatabaseIndex index(m.db);
        m.records = EntryExportRecord::records(m.meet, std::nullopt, true, true, m.db, index);
        return m;
    }();
    return made;
}

void checkLines(const EntriesCSVTemplate& templ)
{
    const SmallMeet& m = smallMeet();
    const DatabaseIndex index(m.db);
    const EntriesCSVBuilder builder(templ, m.meet, m.db, index, QStringLiteral("JPN"));
    const QStringList lines = builder.lines(m.records);
    qsizetype chosen = 0;
    for (const auto& column : templ.columns)
        chosen += templ.rowMode == EntriesCSVRowMode::perEntry || EntriesCSVBuilder::isAthleteRowField(column.field);
    const QString delimiter = delimiterText(templ.delimiter);
    const qsizetype first = templ.preamble == EntriesCSVPreamble::splashMeetLine ? 1 : 0;
    if (first == 1)
        QVL_FUZZ_CHECK(!lines.isEmpty() && cellCount(lines.front(), delimiter) == 5);
    for (qsizetype i = first; i < lines.size(); ++i) {
        // A template without columns writes empty lines: one empty cell.
        QVL_FUZZ_CHECK(cellCount(lines[i], delimiter) == std::max<qsizetype>(chosen, 1));
    }
    // The file's bytes never fail either.
    QVL_FUZZ_CHECK(!builder.fileBytes(m.records).isEmpty());
}

} // namespace

QVL_FUZZ_TARGET(entries_templates)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const auto read = EntriesCSVTemplateStore::decode(bytes);
    if (!read)
        return 0;
    const auto again = EntriesCSVTemplateStore::decode(EntriesCSVTemplateStore::encode(*read));
    QVL_FUZZ_CHECK(again && *again == *read);
    // The list is bounded by the input; laying out a few is enough.
    for (size_t i = 0; i < read->size() && i < 8; ++i)
        checkLines((*read)[i]);
    return 0;
}
