// The diving reports. They lay out what the diving engine works out (the dive
// table, the DD column, code normalisation, the list check); places and
// points are read from the results as stored.

#include "reports/builders/diving_reports.h"

#include "analysis/diving/dive_info.h"
#include "analysis/diving/dive_list_validator.h"
#include "model/dates.h"
#include "model/dd_column.h"
#include "model/dive_code.h"
#include "model/report_cell.h"
#include "model/round_titles.h"
#include "model/text_fields.h"
#include "reports/catalog/report_catalog.h"

#include <set>

#include <algorithm>

namespace qvl {

namespace diving_reports {
namespace {

// DDs on these reports, from sheet rows and totals to result cells and the catalog, go through
// here, so one dive's DD reads the same wherever it is printed.
QString ddText(double dd)
{
    return fixedNumberText(dd, 1);
}

// For text that goes into markup put together by hand. U+001F is taken out first, then the rest is
// escaped, so the result can be joined with tags.
QString escapedWithoutSeparators(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QChar(0x1F));
    return escapedHtml(cleaned);
}

// The first stored team decides for the whole report, whichever team the context has chosen; the
// preference counts only in a database without teams.
TeamType teamTypeForFormats(const TeamDatabase& db)
{
    return db.teams.isEmpty() ? db.preferences.defaultTeamType : db.teams.first().teamType;
}

// Divers with a dive order come in that order; the others are merged in by
// name, so that "ordered first by order, otherwise by name" stays a
// consistent order however orders and names interleave.
QList<MeetEntry> diveOrder(const QList<MeetEntry>& entries, const DatabaseIndex& index)
{
    QList<MeetEntry> ordered;
    QList<MeetEntry> unordered;
    // An entry's lane serves as its dive order. A lane of 0 or below means that none was given.
    for (const MeetEntry& entry : entries)
        (entry.lane >= 1 ? ordered : unordered).append(entry);
    const auto name = [&index](const MeetEntry& entry) { return index.athleteName(entry.athleteID); };
    // Divers who share an order number come by name; a full tie keeps the order of the entries, as
    // the sort is stable.
    std::stable_sort(ordered.begin(), ordered.end(), [&name](const MeetEntry& a, const MeetEntry& b) {
        if (a.lane != b.lane)
            return a.lane < b.lane;
        return plainOrderLess(name(a), name(b));
    });
    std::stable_sort(unordered.begin(), unordered.end(),
                     [&name](const MeetEntry& a, const MeetEntry& b) { return plainOrderLess(name(a), name(b)); });
    // With 1 Young and 2 Baker ordered, and Adams and Miller without an order, the merge gives
    // Adams, Miller, Young, Baker. One comparator for both rules would go in a circle here: Baker
    // before Miller and Miller before Young by name, but Young before Baker by order.
    QList<MeetEntry> merged;
    merged.reserve(entries.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < ordered.size() || j < unordered.size()) {
        // The size checks must come before the names are read, because either list may run out
        // first. On equal names the diver with an order goes first.
        if (j >= unordered.size() || (i < ordered.size() && !plainOrderLess(name(unordered[j]), name(ordered[i]))))
            merged.append(ordered[i++]);
        else
            merged.append(unordered[j++]);
    }
    return merged;
}

// Adds one complete sheet: heading, diver details, the dive table with empty scoring columns, any
// list problems and the signature line. The page break between sheets is left to the caller.
void addDiveSheet(HTMLReport& report, const ReportContext& context, const MeetEvent& event, const MeetEntry& entry,
                  DDColumn column, DiveListFormat format)
{
    // May be null. The name then comes from the index, the age stays blank and only the entry
    // itself can supply a team.
    const Athlete* athlete = context.athlete(entry.athleteID);
    report.addHeading2(reportEventLabel(event, context.db));

    QStringList flags;
    if (entry.isExhibition)
        flags << QStringLiteral("Exhibition");
    if (entry.isAlternate)
        flags << QStringLiteral("Alternate");
    // The team on the entry wins over the athlete's own, so a diver entered for another team is
    // printed under that one.
    const std::optional<QUuid> teamID = entry.teamID ? entry.teamID : (athlete ? athlete->teamID : std::nullopt);
    report.addKeyValueTable({
        {QStringLiteral("Diver"), athlete ? athlete->displayName(context.db.preferences.nameCase) : context.index.athleteName(entry.athleteID)},
        {QStringLiteral("Team"), context.index.teamCode(teamID)},
        {QStringLiteral("Age"), athlete ? knownAgeText(context.age(*athlete)) : QString()},
        {QStringLiteral("Order"), entry.lane >= 1 ? QString::number(entry.lane) : QString()},
        {QStringLiteral("Flags"), flags.join(QStringLiteral(", "))},
    });

    QStringList codes = entry.diveList.value_or(QStringList());
    const qint64 rows = diveSheetRowCount(event.numDives);
    // Padding only lengthens the list. With 6 rows wanted, 4 codes get 2 blank rows, while 8 codes
    // keep all 8 rows and none is cut off.
    while (codes.size() < rows)
        codes << QString();

    std::vector<std::vector<ReportCell>> table;
    table.reserve(size_t(codes.size()));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString& keyed = codes[i];
        // Fourteen cells: six for the dive, five for judges, then Net, Score and Total. The count
        // must match the headers built below. Cells 6 to 13 stay empty to be filled in by hand.
        std::vector<ReportCell> row(14);
        row[0] = QString::number(i + 1);
        // A code that cannot be normalised is still printed as keyed, in the Dive # column, with
        // the rest of its row blank.
        if (const auto normalized = normalizedDiveCode(keyed)) {
            const auto info = DiveInfo::lookup(normalized->code);
            // The position is the last character of the normalised code, B for 103B. back() needs
            // a code that is not empty.
            const QString letter(normalized->code.back());
            row[1] = diveNumber(normalized->code);
            row[2] = info ? info->name : QStringLiteral("(not in table)");
            row[3] = letter + u' ' + divePositionName(letter);
            row[4] = normalized->voluntary ? QStringLiteral("V") : QString();
            // A dive missing from the table and a dive without a DD on this board both leave the
            // cell blank, so neither looks like a DD of 0.0.
            if (const auto dd = info ? info->dd(column) : std::nullopt)
                row[5] = ddText(*dd);
        } else {
            row[1] = keyed;
        }
        table.push_back(std::move(row));
    }
    // Cells 2 and 5 sit under Description and DD. If a column is added before them, these indexes
    // must move with it.
    std::vector<ReportCell> footer(14);
    footer[2] = QStringLiteral("Total DD");
    // Summed from the codes and not from the printed texts, so rounding in the rows does not add
    // up in the total.
    footer[5] = ddText(DiveListValidator::totalDD(codes, column));

    QStringList headers{QStringLiteral("Rd"), QStringLiteral("Dive #"), QStringLiteral("Description"),
                        QStringLiteral("Position"), QStringLiteral("V/O"), QStringLiteral("DD")};
    QStringList align{QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("l"),
                      QStringLiteral("l"), QStringLiteral("c"), QStringLiteral("r")};
    // Headers and alignments grow together, one of each per judge, to keep both lists as long as
    // the rows.
    for (int judge = 1; judge <= 5; ++judge) {
        headers << QStringLiteral("J") + QString::number(judge);
        align << QStringLiteral("c");
    }
    headers << QStringLiteral("Net") << QStringLiteral("Score") << QStringLiteral("Total");
    align << QStringLiteral("r") << QStringLiteral("r") << QStringLiteral("r");
    report.addTable(headers, std::move(table), align, QString(), std::move(footer));

    const double voluntary = DiveListValidator::voluntaryDDTotal(codes, column);
    if (voluntary > 0)
        report.addNote(QStringLiteral("Voluntary DD ") + ddText(voluntary));

    // The validator gets the padded list, so blank rows reach it as empty strings, together with
    // the event's own dive count.
    const QStringList problems = DiveListValidator::validate(codes, event.numDives, column, format);
    if (!problems.isEmpty()) {
        // Each problem is escaped on its own before joining. Escaping the joined text would turn
        // the line breaks into visible text.
        QStringList escaped;
        for (const QString& problem : problems)
            escaped << escapedWithoutSeparators(problem);
        report.parts << QStringLiteral("<p class=\"warn\">") + escaped.join(QStringLiteral("<br>"))
                + QStringLiteral("</p>");
    }

    const QString blank(22, u'_');
    report.addParagraph(QStringLiteral("Diver: ") + blank + QStringLiteral("   Coach: ") + blank
                            + QStringLiteral("   Referee: ") + blank,
                        QString());
}

// Empty for an ok result, for which the results table prints the total instead. The return after
// the switch covers a value outside the listed ones.
QString statusWord(ResultStatus status)
{
    switch (status) {
    case ResultStatus::ok:
        return {};
    case ResultStatus::dq:
        return QStringLiteral("DQ");
    case ResultStatus::ns:
        return QStringLiteral("NS");
    case ResultStatus::scratch:
        return QStringLiteral("SCR");
    case ResultStatus::dnf:
        return QStringLiteral("DNF");
    case ResultStatus::dfs:
        return QStringLiteral("DFS");
    }
    return {};
}

QString resultTeamCode(const SwimResult& result, const DatabaseIndex& index)
{
    // A result without a team, or with an ID that the index does not know, falls through to the
    // athlete's own team.
    if (const Team* team = index.team(result.teamID))
        return team->code;
    if (const Athlete* athlete = index.athlete(result.athleteID))
        return index.teamCode(athlete->teamID);
    return {};
}

} // namespace
} // namespace diving_reports

HTMLReport diveSheetsReport(const ReportContext& context)
{
    // Stays null when startMeetReport has no meet to offer. The report it returned is then handed
    // back as it stands.
    const Meet* meet = nullptr;
    HTMLReport report = startMeetReport(context, QStringLiteral("Dive Sheets"), QStringLiteral("Dive Sheets"), meet);
    if (!meet)
        return report;
    // The subtitle names the database's board; a sheet of an event on
    // another board still prints that board's DDs.
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + QStringLiteral(" \u00b7 ")
        + ddColumnTitle(defaultDDColumn(context.db)) + QStringLiteral(" DDs \u00b7 ") + context.filterDescription();
    report.landscape = true;

    const SharedList<MeetEntry> entries = context.meetEntries(meet->id);
    const TeamType teamType = diving_reports::teamTypeForFormats(context.db);
    // Kept across events, not per event, because the page break depends on whether any sheet came
    // before.
    bool wroteSheet = false;
    for (const MeetEvent& event : meet->entryEvents()) {
        if (!event.isDiving() || event.isRelay)
            continue;
        QList<MeetEntry> ofEvent;
        for (const MeetEntry& entry : entries)
            if (entry.eventID == event.id)
                ofEvent.append(entry);
        if (ofEvent.isEmpty())
            continue;
        // Worked out per event, since events of one meet can be on different boards and each sheet
        // needs its own DDs.
        const DDColumn column = ddColumnForBoard(event.diveBoard, context.db);
        const DiveListFormat format = suggestedDiveListFormat(event.numDives, teamType);
        for (const MeetEntry& entry : diving_reports::diveOrder(ofEvent, context.index)) {
            // The break goes before each sheet except the first, so the print neither starts nor
            // ends with an empty page.
            if (wroteSheet)
                report.parts << QStringLiteral("<div class=\"pb\"></div>");
            diving_reports::addDiveSheet(report, context, event, entry, column, format);
            wroteSheet = true;
        }
    }
    if (!wroteSheet)
        report.addParagraph(QStringLiteral("No diving entries for this meet. Enter divers on the Entries page "
                                           "(diving events) to print their sheets."),
                            QString());
    return report;
}

void sortDivingResults(QList<SwimResult>& results)
{
    std::stable_sort(results.begin(), results.end(), [](const SwimResult& a, const SwimResult& b) {
        // A place of 0 or below counts as unplaced. Place 2 with 200 points, unplaced with 310,
        // place 1 with 250 and unplaced with 180.5 come out as place 1, place 2, 310, 180.5.
        const bool placedA = a.place >= 1;
        const bool placedB = b.place >= 1;
        if (placedA != placedB)
            return placedA;
        if (placedA && a.place != b.place)
            return a.place < b.place;
        return a.divePointsTotal > b.divePointsTotal;
    });
}

bool isReportedDivingResult(const SwimResult& result, const ReportContext& context)
{
    if (!result.isDiving() || result.isRelay)
        return false;
    // Without a chosen team the report covers all teams.
    if (!context.teamID)
        return true;
    if (result.teamID == context.teamID)
        return true;
    // This also keeps a result stored under another team when its athlete belongs to the chosen
    // one.
    const Athlete* athlete = context.index.athlete(result.athleteID);
    return athlete && athlete->teamID == context.teamID;
}

ReportCell diveScoreCell(qsizetype index, const std::vector<DiveScore>& sheet)
{
    // Rows with short sheets ask for dives past their end, because the table is as wide as the
    // longest sheet; they get an empty cell.
    if (index < 0 || index >= qsizetype(sheet.size()))
        return ReportCell();
    const DiveScore& dive = sheet[size_t(index)];
    const QString score = dive.isFailed ? QStringLiteral("F") : fixedNumberText(dive.points(), 2);
    // Built as markup, so the code has to be escaped here. Dive 103B with DD 1.7 and 35.7 points
    // shows a muted "103B 1.7" above "35.70"; a failed dive shows "F" below the same line.
    return ReportCell::html(QStringLiteral("<span class=\"muted\">") +
                            diving_reports::escapedWithoutSeparators(dive.code) + u' ' +
                            diving_reports::ddText(dive.dd) + QStringLiteral("</span><br>") + score);
}

void addDivingResultsGroup(HTMLReport& report, const QList<SwimResult>& results, const ReportContext& context)
{
    // Stays 0 when the Dives column is off, which drops the headers and the cells alike.
    qsizetype diveColumns = 0;
    if (context.columnOn(QStringLiteral("Dives"))) {
        // Measured over the whole group, so the tables of all its rounds get the same columns. At
        // most 11 dives are shown; the total is the stored one and does not depend on this limit.
        for (const SwimResult& result : results)
            diveColumns = std::max<qsizetype>(diveColumns, qsizetype(result.diveSheet ? result.diveSheet->size() : 0));
        diveColumns = std::min<qsizetype>(diveColumns, 11);
    }

    // Only tells whether the group spans more than one round; with a single round the round title
    // is left out.
    std::set<Round> rounds;
    for (const SwimResult& result : results)
        rounds.insert(result.round);

    // The order of the enum's cases sets the order of the tables, and rounds without results are
    // passed over.
    for (Round round : allCases<Round>()) {
        QList<SwimResult> ofRound;
        for (const SwimResult& result : results)
            if (result.round == round)
                ofRound.append(result);
        if (ofRound.isEmpty())
            continue;
        sortDivingResults(ofRound);
        if (rounds.size() > 1)
            report.addParagraph(roundPluralTitle(round), QStringLiteral("muted"));

        QStringList headers{QStringLiteral("Pl"), QStringLiteral("Diver"), QStringLiteral("Age"),
                            QStringLiteral("Team")};
        QStringList align{QStringLiteral("r"), QStringLiteral("l"), QStringLiteral("r"), QStringLiteral("l")};
        for (qsizetype d = 1; d <= diveColumns; ++d) {
            headers << QStringLiteral("D") + QString::number(d);
            align << QStringLiteral("r");
        }
        headers << QStringLiteral("Total") << QStringLiteral("Pts");
        align << QStringLiteral("r") << QStringLiteral("r");

        std::vector<std::vector<ReportCell>> rows;
        for (const SwimResult& result : ofRound) {
            std::vector<ReportCell> row{
                result.place >= 1 ? QString::number(result.place) : QString(),
                context.index.athleteName(result.athleteID),
                result.ageAtMeet >= 1 ? QString::number(result.ageAtMeet) : QString(),
                diving_reports::resultTeamCode(result, context.index),
            };
            // The shared empty vector gives the reference an object that outlives the loop, where
            // a temporary would not.
            static const std::vector<DiveScore> noSheet;
            const std::vector<DiveScore>& sheet = result.diveSheet ? *result.diveSheet : noSheet;
            for (qsizetype d = 0; d < diveColumns; ++d)
                row.push_back(diveScoreCell(d, sheet));
            // Any status other than ok replaces the total, and then the exhibition mark is not
            // printed either.
            if (result.status == ResultStatus::ok)
                row.push_back(fixedNumberText(result.divePointsTotal, 2)
                              + (result.isExhibition ? QStringLiteral(" X") : QString()));
            else
                row.push_back(diving_reports::statusWord(result.status));
            // Team points of 0 leave the cell blank.
            row.push_back(result.points > 0 ? generalNumberText(result.points) : QString());
            rows.push_back(std::move(row));
        }
        report.addTable(headers, std::move(rows), align, QStringLiteral("compact"));
    }
}

HTMLReport divingResultsReport(const ReportContext& context)
{
    const Meet* meet = nullptr;
    HTMLReport report =
        startMeetReport(context, QStringLiteral("Diving Results"), QStringLiteral("Diving Results"), meet);
    if (!meet)
        return report;
    report.subtitle = dateRangeText(meet->startDate, meet->endDate) + QStringLiteral(" \u00b7 ") + meet->location
        + QStringLiteral(" \u00b7 ") + context.filterDescription();
    report.landscape = true;

    QList<SwimResult> kept;
    for (const SwimResult& result : context.index.resultsByMeet.value(meet->id))
        if (isReportedDivingResult(result, context))
            kept.append(result);

    std::vector<MeetEvent> events = meet->resultEvents();
    // When none of the result events is a diving event, the entry events supply the headings
    // instead.
    if (std::none_of(events.begin(), events.end(), [](const MeetEvent& e) { return e.isDiving(); }))
        events = meet->entryEvents();

    // One flag per kept result. The first event that claims a result takes it, so a result
    // matching two events is not printed twice.
    std::vector<bool> shown(size_t(kept.size()), false);
    for (const MeetEvent& event : events) {
        if (!event.isDiving())
            continue;
        QList<SwimResult> ofEvent;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const SwimResult& result = kept[i];
            if (shown[size_t(i)])
                continue;
            // Event number and gender together stand in for the ID, which still places a result
            // that carries a different event ID or none.
            if (result.eventID == event.id || (result.eventNumber == event.number && result.gender == event.gender)) {
                shown[size_t(i)] = true;
                ofEvent.append(result);
            }
        }
        if (ofEvent.isEmpty())
            continue;
        report.addHeading3(reportEventLabel(event, context.db));
        addDivingResultsGroup(report, ofEvent, context);
    }

    // Results that no event claimed go under a heading of their own. With the flags above, each
    // kept result is printed exactly once.
    QList<SwimResult> leftOver;
    for (qsizetype i = 0; i < kept.size(); ++i)
        if (!shown[size_t(i)])
            leftOver.append(kept[i]);
    if (!leftOver.isEmpty()) {
        report.addHeading3(QStringLiteral("Other diving results"));
        addDivingResultsGroup(report, leftOver, context);
    }
    if (kept.isEmpty())
        report.addParagraph(QStringLiteral("No diving results for this meet."), QString());
    return report;
}

HTMLReport diveCatalogReport(const ReportContext& context)
{
    const DDColumn column = defaultDDColumn(context.db);
    const QString board = ddColumnTitle(column);
    HTMLReport report(QStringLiteral("Dive Catalog \u2014 ") + board,
                      QStringLiteral("FINA / NFHS degree-of-difficulty table \u00b7 dives legal from this board"));
    qint64 listed = 0;
    for (const DiveGroup& group : DiveGroup::all()) {
        std::vector<DiveInfo> dives;
        // A dive without a DD in this column is not listed, and a group left with no dives gets no
        // heading.
        for (const DiveInfo& info : DiveInfo::all())
            if (diveGroupNumber(info.number) == group.number && info.dd(column))
                dives.push_back(info);
        if (dives.empty())
            continue;
        std::stable_sort(dives.begin(), dives.end(), DiveInfo::tableOrder);
        report.addHeading2(QString::number(group.number) + QStringLiteral(" \u2014 ") + group.name);
        std::vector<std::vector<ReportCell>> rows;
        for (const DiveInfo& info : dives) {
            // The filter above let only dives with a DD in this column through, so the dereference
            // has a value.
            rows.push_back({info.number, diveNumber(info.number), divePositionName(info.number.right(1)), info.name,
                            diving_reports::ddText(*info.dd(column))});
        }
        // Adds up over the groups for the closing note, which therefore counts the printed rows
        // and not the whole dive table.
        listed += qint64(dives.size());
        report.addTable({QStringLiteral("Dive"), QStringLiteral("Number"), QStringLiteral("Position"),
                         QStringLiteral("Description"), QStringLiteral("DD")},
                        std::move(rows),
                        {QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"), QStringLiteral("l"),
                         QStringLiteral("r")},
                        QStringLiteral("compact"));
    }
    report.addNote(QString::number(listed) + QStringLiteral(" dives with a DD from the ") + board
                   + QStringLiteral(" column. Change the column in Preferences (diving DD column) to print another "
                                    "board."));
    return report;
}

} // namespace qvl
