/*
 * Lays out gathered entry records as a Japanese entry sheet, either as CSV text or as an HTML
 * report. Both outputs go through the same row builders and the same cell lists, so they show the
 * same rows in the same order and numbering. Individual rows are grouped by swimmer and sorted by
 * name; relay rows keep the order of the records. The outputs differ in the last step: the CSV
 * guards people's and teams' texts against being read as formulas and quotes cells, while the
 * report passes the cells on as they are and may add a note about missing registration numbers.
 */
#include "reports/entries_export/japan_entry_sheet.h"

#include "model/dates.h"
#include "model/enums.h"
#include "model/text_fields.h"
#include "reports/entries_export/entries_csv_template.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <charconv>

namespace qvl {

namespace japan_entry_sheet {
namespace {

// Plain digits without grouping, whatever the locale. The longest 64-bit value takes 20 characters
// with its sign, so the buffer always suffices and the error code need not be looked at.
QString number(qint64 value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

// Family name first, as Japanese forms write it.
QString sheetName(const QString& first, const QString& last)
{
    const QString f = trimmedSpacesAndTabs(first);
    const QString l = trimmedSpacesAndTabs(last);
    // With one part missing the other stands alone, so no stray space is printed.
    if (f.isEmpty())
        return l;
    if (l.isEmpty())
        return f;
    return l + QLatin1Char(' ') + f;
}

QString recordName(const EntryExportRecord& record)
{
    const auto [first, last] = record.firstAndLast();
    return sheetName(first, last);
}

// Has no word for mixed, since this cell describes one swimmer; relay rows choose their own words
// and do have one.
QString individualGender(Gender gender)
{
    switch (gender) {
    case Gender::male: return QStringLiteral("男");
    case Gender::female: return QStringLiteral("女");
    case Gender::mixed: return {};
    }
    return {};
}

// Diving gives an empty text, but individualRows drops diving records before they get here.
QString individualStroke(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("自由形");
    case Stroke::back: return QStringLiteral("背泳ぎ");
    case Stroke::breast: return QStringLiteral("平泳ぎ");
    case Stroke::fly: return QStringLiteral("バタフライ");
    case Stroke::im: return QStringLiteral("個人メドレー");
    case Stroke::diving: return {};
    }
    return {};
}

// Freestyle and medley have relay names of their own, so the individual table cannot serve here;
// back, breast and fly use the same words in both.
QString relayStroke(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("フリーリレー");
    case Stroke::back: return QStringLiteral("背泳ぎ");
    case Stroke::breast: return QStringLiteral("平泳ぎ");
    case Stroke::fly: return QStringLiteral("バタフライ");
    case Stroke::im: return QStringLiteral("メドレーリレー");
    case Stroke::diving: return QStringLiteral("飛込");
    }
    return {};
}

// These twelve titles must keep the order of individualCells and of the twelve alignment letters
// in htmlReport. A column added or moved in one place has to follow in the others.
const QStringList& individualHeader()
{
    static const QStringList header{
        QStringLiteral("No."),      QStringLiteral("競技者番号"),      QStringLiteral("氏名"),
        QStringLiteral("カナ"),     QStringLiteral("性別"),            QStringLiteral("年齢"),
        QStringLiteral("種目"),     QStringLiteral("距離"),            QStringLiteral("使用タイム"),
        QStringLiteral("エントリータイム"), QStringLiteral("クラス"), QStringLiteral("参考:種目No."),
    };
    return header;
}

// Thirteen titles, in the order of relayTableCells and of the relay alignment letters in
// htmlReport.
const QStringList& relayHeader()
{
    static const QStringList header{
        QStringLiteral("No."),        QStringLiteral("性別"),       QStringLiteral("種目"),
        QStringLiteral("距離"),       QStringLiteral("チーム名"),   QStringLiteral("チーム名カナ"),
        QStringLiteral("エントリータイム"), QStringLiteral("クラス"), QStringLiteral("参考:第1泳者"),
        QStringLiteral("第2泳者"),    QStringLiteral("第3泳者"),    QStringLiteral("第4泳者"),
        QStringLiteral("参考:種目No."),
    };
    return header;
}

QStringList individualCells(const JapanEntrySheet::IndividualRow& row)
{
    return {number(row.swimmerNo), row.registrationNo, row.name,       row.kana,
            row.gender,            row.age,            row.stroke,     row.distance,
            row.timeSource,        row.entryTime,      row.classLabel, row.eventNumber};
}

// Cells of people's and teams' texts, by position, in the CSV tables.
constexpr int individualPersonCells[] = {1, 2, 3};
// Counted from 0 in the cells of relayTableCells: 4 is the team name, 8 to 11 are the swimmers.
// These positions must follow when a column moves there, or the guard lands on the wrong cells.
constexpr int relayPersonCells[] = {4, 8, 9, 10, 11};

// Has to run before csvLine: the guard looks at how a text begins, and a quoted cell begins with a
// quotation mark. The text "=1,2" becomes "'=1,2" first and is put in quotes afterwards.
template <size_t N>
QStringList guarded(QStringList cells, const int (&positions)[N])
{
    for (const int i : positions) {
        if (i < cells.size())
            cells[i] = guardFormula(cells[i]);
    }
    return cells;
}

} // namespace
} // namespace japan_entry_sheet

JapanEntrySheet::JapanEntrySheet(Meet meet, const TeamDatabase& db, const DatabaseIndex& index, TimeFormat timeFormat)
    : meet(std::move(meet))
    , db(db)
    , index(index)
    , timeFormat(timeFormat)
{
}

QString JapanEntrySheet::rawValue(TimeFormat format)
{
    return format == TimeFormat::padded ? QStringLiteral("padded") : QStringLiteral("manual");
}

// The inverse of rawValue, so the two words must match there and here. An unknown word gives none
// and leaves the choice of a default to the caller.
std::optional<JapanEntrySheet::TimeFormat> JapanEntrySheet::timeFormatFromRaw(const QString& raw)
{
    if (raw == QLatin1String("padded"))
        return TimeFormat::padded;
    if (raw == QLatin1String("manual"))
        return TimeFormat::manual;
    return std::nullopt;
}

// A low age of 0 or less means no lower limit, a high age of 99 or more no upper one. So 0 to 99
// gives an empty label, 0 to 10 gives "10歳以下", 15 to 99 gives "15歳以上", 12 to 12 gives "12歳" and 11
// to 12 gives "11〜12歳".
QString JapanEntrySheet::classLabel(qint64 lowAge, qint64 highAge)
{
    if (lowAge <= 0)
        return highAge >= 99 ? QString() : japan_entry_sheet::number(highAge) + QStringLiteral("歳以下");
    if (highAge >= 99)
        return japan_entry_sheet::number(lowAge) + QStringLiteral("歳以上");
    if (lowAge == highAge)
        return japan_entry_sheet::number(lowAge) + QStringLiteral("歳");
    return japan_entry_sheet::number(lowAge) + QStringLiteral("〜") + japan_entry_sheet::number(highAge) +
           QStringLiteral("歳");
}

QString JapanEntrySheet::entryTimeText(double seconds) const
{
    // Written as a negation so that a time that is not a number also ends here, along with 0 and
    // negative times.
    if (!(seconds > 0))
        return {};
    const auto style =
        timeFormat == TimeFormat::padded ? EntriesCSVTimeStyle::paddedMinutes : EntriesCSVTimeStyle::minutesWhenNeeded;
    // An infinite or far too large time passes the test above, but formatTime gives none for it,
    // so it too becomes an empty text.
    return formatTime(style, seconds).value_or(QString());
}

QString JapanEntrySheet::sortName(const EntryExportRecord& record) const
{
    // The kana tell how a name is read, which its kanji do not, so they come first as the sort
    // key. A swimmer without kana is sorted among the others by the written name.
    if (record.athlete && record.athlete->nameKana && !record.athlete->nameKana->isEmpty())
        return *record.athlete->nameKana;
    const auto [first, last] = record.firstAndLast();
    return last + first;
}

// Works in three steps: group the records by swimmer, order the swimmers by name, then write each
// swimmer's records in event order. A swimmer with three events gets three rows that share one
// number.
std::vector<JapanEntrySheet::IndividualRow>
JapanEntrySheet::individualRows(const std::vector<EntryExportRecord>& records) const
{
    const QString unit = meet.course() == Course::scy ? QStringLiteral("yd") : QStringLiteral("m");
    // Swimmers in the order of their first record, each with its records.
    std::vector<std::vector<const EntryExportRecord*>> swimmers;
    // Maps a swimmer's key to a position in the list above; a position stays valid when that list
    // grows, a pointer to an element would not.
    QHash<QString, size_t> swimmerOfKey;
    for (const auto& record : records) {
        if (record.event.isRelay || record.event.stroke == Stroke::diving)
            continue;
        // Typed names count as typed: letter case tells two swimmers apart.
        const QString key = record.athlete
                                ? record.athlete->id.toString()
                                : QStringLiteral("manual:") + record.entry.manualAthleteName.value_or(QString());
        // The "manual:" prefix in the key keeps typed names apart from athlete ids.
        const auto found = swimmerOfKey.constFind(key);
        if (found == swimmerOfKey.constEnd()) {
            swimmerOfKey.insert(key, swimmers.size());
            swimmers.push_back({&record});
        } else {
            swimmers[*found].push_back(&record);
        }
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits inside names compare by value, so "Swimmer 2" comes before "Swimmer 10".
    collator.setNumericMode(true);
    std::vector<QString> sortNames;
    sortNames.reserve(swimmers.size());
    // Any record of the group would do, since its records share the athlete or the typed name.
    for (const auto& swimmer : swimmers)
        sortNames.push_back(sortName(*swimmer.front()));
    std::vector<size_t> order(swimmers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collator.compare(sortNames[a], sortNames[b]) < 0; });

    // Ages are counted on the meet's age-up date, or on its start date without one. The CSV and
    // the report print the date by the same rule, so a change here must be made there too, or the
    // ages no longer fit the printed date.
    const QDateTime reference = meet.ageUpDate.value_or(meet.startDate);
    std::vector<IndividualRow> rows;
    qint64 swimmerNo = 0;
    for (const size_t s : order) {
        // Counted after sorting, so the numbers rise from 1 down the sheet.
        ++swimmerNo;
        // Copies the records, because the input is read-only and sortedByEvent takes over the list
        // it is given.
        std::vector<EntryExportRecord> own;
        for (const auto* record : swimmers[s])
            own.push_back(*record);
        for (const auto& record : EntryExportRecord::sortedByEvent(std::move(own))) {
            IndividualRow row;
            row.swimmerNo = swimmerNo;
            const auto& athlete = record.athlete;
            row.registrationNo = athlete ? exportRegistrationID(*athlete) : QString();
            row.name = japan_entry_sheet::recordName(record);
            row.kana = athlete ? athlete->nameKana.value_or(QString()) : QString();
            // The athlete's own gender wins, so a swimmer in a mixed event still gets a word. A
            // typed name has only the event's gender, and in a mixed event the cell stays empty.
            row.gender = japan_entry_sheet::individualGender(athlete ? athlete->gender : record.event.gender);
            // Sources in order: birth date, age typed by hand, stored age. The last two count only
            // from 1 upwards, while a birth date may give 0, also when it lies after the reference
            // date. A typed name has no age.
            if (athlete) {
                if (athlete->birthDate)
                    row.age = japan_entry_sheet::number(std::max(0, wholeYears(*athlete->birthDate, reference)));
                else if (athlete->manualAge && *athlete->manualAge > 0)
                    row.age = japan_entry_sheet::number(*athlete->manualAge);
                else if (athlete->age >= 1)
                    row.age = japan_entry_sheet::number(athlete->age);
            }
            row.stroke = japan_entry_sheet::individualStroke(record.event.stroke);
            row.distance = japan_entry_sheet::number(record.event.distance) + unit;
            row.entryTime = entryTimeText(record.seedTime);
            // Depends on the text just made, not on the seconds, so a time too large to print is
            // also marked as no time.
            row.timeSource = row.entryTime.isEmpty() ? QStringLiteral("エントリータイムなし") : QStringLiteral("手入力");
            row.classLabel = classLabel(record.event.lowAge, record.event.highAge);
            row.eventNumber = japan_entry_sheet::number(record.event.number) + record.event.letter;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

JapanEntrySheet::RelayRow JapanEntrySheet::relayRow(const EntryExportRecord& record) const
{
    const QString unit = meet.course() == Course::scy ? QStringLiteral("yd") : QStringLiteral("m");
    const MeetEvent& event = record.event;
    RelayRow row;
    switch (event.gender) {
    case Gender::male: row.gender = QStringLiteral("男"); break;
    case Gender::female: row.gender = QStringLiteral("女"); break;
    case Gender::mixed: row.gender = QStringLiteral("混合"); break;
    }
    row.stroke = japan_entry_sheet::relayStroke(event.stroke);
    // Gives the distance of one leg: 200 becomes 4×50. Below 4 the whole-number division would
    // give 0, so the cell is left empty.
    if (event.distance >= 4)
        row.distance = QStringLiteral("4×") + japan_entry_sheet::number(event.distance / 4) + unit;
    if (record.team)
        row.teamName = record.team->shortName.isEmpty() ? record.team->name : record.team->shortName;
    // The A relay goes under the plain team name; a B relay gets its letter after it, as in "Name
    // B".
    if (record.entry.relayLetter != QLatin1String("A"))
        row.teamName += QLatin1Char(' ') + record.entry.relayLetter;
    row.entryTime = entryTimeText(record.seedTime);
    row.classLabel = classLabel(event.lowAge, event.highAge);
    // An absent swimmer still adds an empty text, so the others stay in the column of their leg.
    for (const auto& leg : record.legs)
        row.swimmers.append(leg ? japan_entry_sheet::sheetName(leg->firstName, leg->lastName) : QString());
    row.eventNumber = japan_entry_sheet::number(event.number) + event.letter;
    return row;
}

std::vector<JapanEntrySheet::RelayRow> JapanEntrySheet::relayRows(const std::vector<EntryExportRecord>& records) const
{
    std::vector<RelayRow> rows;
    for (const auto& record : records) {
        if (record.event.isRelay)
            rows.push_back(relayRow(record));
    }
    return rows;
}

// Fills up to four swimmers when the row has fewer, so that the event number stays in the last of
// the thirteen columns.
QStringList JapanEntrySheet::relayTableCells(qint64 number, const RelayRow& row)
{
    QStringList cells{japan_entry_sheet::number(number), row.gender,   row.stroke,     row.distance,
                      row.teamName,        row.teamKana, row.entryTime, row.classLabel};
    for (qsizetype i = 0; i < 4; ++i)
        cells.append(i < row.swimmers.size() ? row.swimmers.at(i) : QString());
    cells.append(row.eventNumber);
    return cells;
}

QString JapanEntrySheet::csvLine(const QStringList& cells)
{
    QStringList written;
    written.reserve(cells.size());
    for (const QString& cell : cells) {
        // A line break left unquoted would split the row in two.
        if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n'))
            || cell.contains(QLatin1Char('\r'))) {
            QString quoted = cell;
            // Inner quotation marks are doubled before the outer ones are added; the other way
            // round the outer ones would be doubled too. The cell a"b,c is written as "a""b,c".
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            written.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        } else {
            written.append(cell);
        }
    }
    return written.join(QLatin1Char(','));
}

QString JapanEntrySheet::csvText(const std::vector<EntryExportRecord>& records) const
{
    const QDateTime reference = meet.ageUpDate.value_or(meet.startDate);
    QStringList lines;
    lines.append(csvLine({QStringLiteral("大会名"), meet.name}));
    // The C locale keeps the date in plain digits and a fixed form, whatever the user's language.
    lines.append(csvLine({QStringLiteral("年齢基準日"),
                          QLocale::c().toString(sharedGregorianCalendar().day(reference), QStringLiteral("yyyy/MM/dd"))}));
    lines.append(QString());
    lines.append(csvLine({QStringLiteral("【個人種目】 個人エントリー登録の入力順 (競技者を選び、種目ごとに 種目 → 距離 → "
                                         "使用タイム → エントリータイム → クラス → 追加)")}));
    lines.append(csvLine(japan_entry_sheet::individualHeader()));
    // The heading and titles above are written even when no individual rows follow; the relay
    // block further down appears only when there are relays.
    for (const auto& row : individualRows(records))
        lines.append(csvLine(japan_entry_sheet::guarded(japan_entry_sheet::individualCells(row),
                                                        japan_entry_sheet::individualPersonCells)));
    const auto relays = relayRows(records);
    if (!relays.empty()) {
        lines.append(QString());
        lines.append(csvLine({QStringLiteral("【リレー種目】 リレーエントリー登録の入力順 (性別 → 種目 → 距離 → チーム名 → "
                                             "チーム名カナ → エントリータイム → クラス → 追加)。泳者は Web-SWMSYS "
                                             "には入力しません (参考)。")}));
        lines.append(csvLine(japan_entry_sheet::relayHeader()));
        qint64 n = 0;
        for (const auto& row : relays)
            lines.append(
                csvLine(japan_entry_sheet::guarded(relayTableCells(++n, row), japan_entry_sheet::relayPersonCells)));
    }
    QString text;
    // The last line gets its line end too. The result is still text, and turning it into bytes is
    // left to the caller.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

HTMLReport JapanEntrySheet::htmlReport(const std::vector<EntryExportRecord>& records) const
{
    const QDateTime reference = meet.ageUpDate.value_or(meet.startDate);
    HTMLReport report(meet.name + QStringLiteral(" — Web-SWMSYS エントリー表"),
                      QStringLiteral("年齢基準日 ") + sharedSlashDateFormatter().string(reference) + QStringLiteral(" · ")
                          + courseOptionLabel(meet.courseMode.raw));
    report.landscape = true;
    report.addHeading2(QStringLiteral("【個人種目】 競技者を選び、種目ごとに 種目 → 距離 → 使用タイム → エントリータイム → "
                                      "クラス → 追加"));
    const auto individuals = individualRows(records);
    if (!individuals.empty()) {
        std::vector<std::vector<ReportCell>> rows;
        for (const auto& row : individuals) {
            // The cells go in without the formula guard, which is for spreadsheets only; here its
            // apostrophe would be printed.
            const QStringList cells = japan_entry_sheet::individualCells(row);
            rows.emplace_back(cells.begin(), cells.end());
        }
        report.addTable(japan_entry_sheet::individualHeader(), std::move(rows),
                        QString::fromLatin1("r,l,l,l,c,r,l,l,l,r,l,r").split(QLatin1Char(',')),
                        QStringLiteral("compact"));
    } else {
        report.addParagraph(QStringLiteral("個人エントリーなし"), QString());
    }
    const auto relays = relayRows(records);
    if (!relays.empty()) {
        // Stands ahead of the relay heading and is added only with it, so a meet without relays
        // gets no empty last part.
        report.parts.append(QStringLiteral("<div class=\"pb\"></div>"));
        report.addHeading2(QStringLiteral("【リレー種目】 性別 → 種目 → 距離 → チーム名 → チーム名カナ → エントリータイム → "
                                          "クラス → 追加（泳者は参考）"));
        std::vector<std::vector<ReportCell>> rows;
        qint64 n = 0;
        for (const auto& row : relays) {
            const QStringList cells = relayTableCells(++n, row);
            rows.emplace_back(cells.begin(), cells.end());
        }
        report.addTable(japan_entry_sheet::relayHeader(), std::move(rows),
                        QString::fromLatin1("r,c,l,l,l,l,r,l,l,l,l,l,r").split(QLatin1Char(',')),
                        QStringLiteral("compact"));
    }
    // Looks at individual rows only, because the relay table prints no registration numbers. A
    // swimmer typed by hand has none, so one such row is enough to bring up the note.
    const bool missingNumber = std::any_of(individuals.begin(), individuals.end(),
                                           [](const IndividualRow& row) { return row.registrationNo.isEmpty(); });
    if (missingNumber)
        report.addNote(QStringLiteral("競技者番号のない選手がいます。選手の Federation ID に入力してください。"));
    return report;
}

} // namespace qvl
