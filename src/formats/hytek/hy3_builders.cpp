#include "formats/hytek/hy3_builders.h"

#include "formats/hytek/hy3_checksum.h"
#include "formats/hytek/hytek_latin.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

constexpr int kBodyWidth = 128;
constexpr int kSplitsPerLine = 11;

QString blanks(int count)
{
    return QString(count, u' ');
}

// Folded, then blanks added on the left or cut to the last `width`.
QString rightTextField(const QString& text, int width)
{
    const QString ascii = asciiFieldText(text);
    if (ascii.size() >= width)
        return ascii.right(width);
    return blanks(width - int(ascii.size())) + ascii;
}

QString dateField(const std::optional<QDateTime>& date)
{
    return hy3TextField(dateMMDDYYYY(date), 8);
}

QString number(qint64 value, int width)
{
    return padLeftInt(value, width);
}

QString decimal(double value, int width)
{
    return padLeftDecimal(value, 2, width);
}

// Time code of a result status (column 13 of E2 and F2).
QString timeCode(ResultStatus status)
{
    switch (status) {
    case ResultStatus::ok: return QStringLiteral(" ");
    case ResultStatus::dq: return QStringLiteral("Q");
    case ResultStatus::ns: return QStringLiteral("R");
    case ResultStatus::scratch: return QStringLiteral("S");
    case ResultStatus::dnf: return QStringLiteral("D");
    case ResultStatus::dfs: return QStringLiteral("F");
    }
    return QStringLiteral(" ");
}

const QString kFalseStartCode = QStringLiteral("7B");

} // namespace

QString hy3TimestampText(const QDateTime& now)
{
    return QLocale::c().toString(now.toLocalTime(), QStringLiteral("MMddyyyy hh:mm AP"));
}

QString hy3SexLetter(Gender gender)
{
    switch (gender) {
    case Gender::male: return QStringLiteral("M");
    case Gender::female: return QStringLiteral("F");
    case Gender::mixed: return QStringLiteral("X");
    }
    return QStringLiteral("M");
}

QString hy3EventSexLetter(Gender gender)
{
    switch (gender) {
    case Gender::male: return QStringLiteral("M");
    case Gender::female: return QStringLiteral("W");
    case Gender::mixed: return QStringLiteral("X");
    }
    return QStringLiteral("M");
}

QString hy3EventSexLetter(Gender gender, bool boysAndGirls)
{
    // Age-group and school results name their events' swimmers boys and
    // girls ("B", "G": the Souderton and mm2 results files); a mixed event
    // keeps "X" either way.
    if (!boysAndGirls || gender == Gender::mixed)
        return hy3EventSexLetter(gender);
    return gender == Gender::female ? QStringLiteral("G") : QStringLiteral("B");
}

QString hy3CourseLetter(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("Y");
    case Course::scm: return QStringLiteral("S");
    case Course::lcm: return QStringLiteral("L");
    }
    return QStringLiteral("Y");
}

QString hy3RoundLetter(std::optional<Round> round)
{
    // A time trial's result line is "F", as in the real files (SEC and mm4
    // results: "T" in column 96 of the entry line, then "E2F").
    if (round == Round::prelim)
        return QStringLiteral("P");
    if (round == Round::semi)
        return QStringLiteral("S");
    return QStringLiteral("F");
}

QString hy3StrokeOrdinalLetter(Stroke stroke)
{
    return QString(QChar(u'A' + char16_t(int(stroke))));
}

QString hy3DivingStrokeLetter(std::optional<qint64> board)
{
    if (!board || *board == 1)
        return QStringLiteral("F");
    if (*board == 3)
        return QStringLiteral("G");
    return QStringLiteral("H");
}

QString hy3LatinText(const QString& text)
{
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() >= 0x20 && c.unicode() <= 0x7E;
    if (plain)
        return text;
    // A name in another script goes out in Latin letters; one the code page
    // holds (José, Šimić's Š) as it is; any other Latin letter as its plain
    // letters (Ł as L) or, failing those, folded.
    const QString composed = latinTransliteration(text.normalized(QString::NormalizationForm_C));
    QString out;
    out.reserve(composed.size());
    for (const char32_t cp : composed.toUcs4()) {
        if (cp == 0xA0) {
            out += QChar(u' ');
        } else if (windows1252Holds(cp)) {
            out += QChar(char16_t(cp));
        } else {
            const QString one = QString::fromUcs4(&cp, 1);
            const QString plainLetters = plainLatinLetters(one);
            for (const char32_t p : plainLetters.toUcs4()) {
                if (windows1252Holds(p) && p != 0xA0)
                    out += QChar(char16_t(p));
                else
                    out += asciiFieldText(QString::fromUcs4(&p, 1));
            }
        }
    }
    return out;
}

QString hy3NameField(const QString& text, int width)
{
    const QString latin = hy3LatinText(text);
    if (latin.size() >= width)
        return latin.left(width);
    return latin + blanks(width - int(latin.size()));
}

QByteArray hytekFileBytes(const QString& text)
{
    // Every field was made of characters of the code page (the writers fold
    // the rest).
    return windows1252Bytes(text);
}

QString hy3TextField(const QString& text, int width)
{
    // A team's or meet's name in another script is written in Latin letters
    // rather than left blank.
    const QString ascii = asciiFieldText(hasNonLatinLetters(text) ? hy3LatinText(text) : text);
    if (ascii.size() >= width)
        return ascii.left(width);
    return ascii + blanks(width - int(ascii.size()));
}

QString hy3FinishedLine(const QString& body)
{
    // Every piece is ASCII or a name's letter of the code page already;
    // folding once more keeps a caller's stray character from breaking the
    // column count. The checksum adds the characters' bytes in the code page.
    QString line = hy3LatinText(body);
    if (line.size() > kBodyWidth)
        line.truncate(kBodyWidth);
    else
        line += blanks(kBodyWidth - int(line.size()));
    return line + hy3LineChecksum(line);
}

QString hy3A1Line(const QString& fileType, const QString& description, const QString& databaseName,
                  const QDateTime& now)
{
    return hy3FinishedLine(QStringLiteral("A1") + hy3TextField(fileType, 2) + hy3TextField(description, 25)
                           + hy3TextField(QStringLiteral("Hy-Tek, Ltd"), 15)
                           + hy3TextField(QStringLiteral("Win-TM 8.0Gb"), 14)
                           + hy3TextField(hy3TimestampText(now), 17) + hy3TextField(databaseName, 53));
}

QString hy3B1Line(const QString& meetName, const QString& facility, const std::optional<QDateTime>& startDate,
                  const std::optional<QDateTime>& endDate, const std::optional<QDateTime>& ageUpDate)
{
    // Names keep the letters of the code page (Genève, Bülach), as real
    // files write them.
    return hy3FinishedLine(QStringLiteral("B1") + hy3NameField(meetName, 45) + hy3TextField(facility, 45)
                           + dateField(startDate) + dateField(endDate) + dateField(ageUpDate ? ageUpDate : startDate)
                           + blanks(12));
}

QString hy3B2Line(Course course, const QString& courseMode, double surcharge)
{
    return hy3FinishedLine(QStringLiteral("B2") + blanks(93) + rightTextField(hy3CourseLetter(course), 4)
                           + decimal(surcharge, 7) + hy3TextField(courseMode, 2) + blanks(20));
}

QString hy3C1Line(const Team& team)
{
    return hy3FinishedLine(QStringLiteral("C1") + hy3TextField(team.code, 5) + hy3NameField(team.name, 30)
                           + hy3NameField(team.shortName.isEmpty() ? team.code : team.shortName, 16)
                           // Blank without an LSC; the real files (SEC,
                           // Souderton, mm2, mm4) all name one there.
                           + hy3TextField(team.lsc, 2) + blanks(64) + hy3TextField(rawValue(team.teamType), 3)
                           + blanks(6));
}

QString hy3C2Line(const Team& team)
{
    return hy3FinishedLine(QStringLiteral("C2") + hy3TextField(team.address, 30) + blanks(30)
                           + hy3TextField(team.city, 30) + hy3TextField(team.state, 2) + hy3TextField(team.zip, 10)
                           + hy3TextField(team.country.toUpper(), 3) + blanks(1)
                           + hy3TextField(rawValue(team.registration), 4) + blanks(16));
}

QString hy3C3Line(const Team& team, const Coach* coach)
{
    const QString name =
        coach ? (coach->firstName + QLatin1Char(' ') + coach->lastName).trimmed() : QString();
    return hy3FinishedLine(QStringLiteral("C3") + hy3TextField(name, 30)
                           + hy3TextField(coach ? coach->phone : team.dayPhone, 20)
                           + hy3TextField(coach ? coach->cell : QString(), 20) + hy3TextField(team.fax, 20)
                           + hy3TextField(coach ? coach->email : team.email, 36));
}

QString hy3D1Line(const Athlete& athlete, qint64 number, qint64 age)
{
    // Real files start the id at its column whatever its length
    // ("M082497EMMMDALB" of the SEC results, 12 letters of 14). Without one
    // the 14 columns stay blank, as in every D1 line of the Souderton and
    // mm4 YMCA results files; no id is made up from the name and birth date.
    const QString id = trimmedSpacesAndTabs(athlete.registrationID);
    return hy3FinishedLine(QStringLiteral("D1") + hy3SexLetter(athlete.gender) + qvl::padLeftInt(number, 5)
                           + hy3NameField(athlete.lastName, 20) + hy3NameField(athlete.firstName, 20)
                           + hy3NameField(athlete.preferredName, 20) + hy3NameField(athlete.middleName.left(1), 1)
                           + hy3TextField(id.left(14), 14) + blanks(5) + dateField(athlete.birthDate) + qvl::padLeftInt(age, 3)
                           + hy3TextField(athlete.schoolYear, 2) + blanks(24));
}

QString hy3E1EntryFlags(bool exhibition, std::optional<Round> round)
{
    QString special = QStringLiteral(" ");
    if (round == Round::swimOff)
        special = QStringLiteral("S");
    else if (round == Round::timeTrial)
        special = QStringLiteral("T");
    return (exhibition ? QStringLiteral("X") : QStringLiteral(" ")) + blanks(11) + special + blanks(32);
}

QString hy3SeedLine(qint64 heat, qint64 lane, const QString& code)
{
    return hy3FinishedLine(code + blanks(17) + number(heat, 3) + number(lane, 3) + blanks(102));
}

QString hy3F3Line(const std::vector<HY3Leg>& legs, std::optional<Round> round)
{
    // The known legs one after another, each with its leg number, as real
    // files list them: "P3", "P4" from the first slot when legs 1 and 2 are
    // unknown, and a relay's alternates after its four swimmers ("P5"; the
    // mm5 results).
    QString body = QStringLiteral("F3");
    for (size_t slot = 0; slot < std::min<size_t>(legs.size(), 8); ++slot) {
        if (!legs[slot])
            continue;
        const Athlete& athlete = legs[slot]->first;
        body += hy3SexLetter(athlete.gender) + number(legs[slot]->second, 5) + hy3NameField(athlete.lastName, 5)
                + hy3RoundLetter(round) + QString::number(slot + 1);
    }
    return hy3FinishedLine(body);
}

// Reaction times in five columns each before the swim's date, as the SEC
// results write them (E2 " 0.70", F2 " 0.50 0.39 0.22 0.12"): the start's,
// then for a relay legs 2-4's takeovers, which may be early (negative).
// Blank where a time is unknown or out of the range a reader takes.
namespace {
QString reactionFields(const SwimResult& result, bool relay)
{
    const auto field = [](double value, bool takeover) {
        const bool known = std::isfinite(value) && value != 0 && value <= 2.0 && (takeover ? value >= -1.0 : value > 0);
        return known ? decimal(value, 5) : blanks(5);
    };
    QString text = field(result.reactionTime, false);
    if (relay)
        for (size_t leg = 1; leg < 4; ++leg)
            text += field(leg < result.reactionTimes.size() ? result.reactionTimes[leg] : 0.0, true);
    return text;
}
} // namespace

QString hy3ResultFields(const SwimResult& result, bool relay)
{
    const double value = result.stroke == Stroke::diving ? result.divePointsTotal : result.time;
    // A value that is not a number is never above 0 either.
    const double raised = value > 0 ? value : 0.0;

    QString code = blanks(2);
    if (result.status == ResultStatus::dfs)
        code = hy3TextField(result.dqCode.isEmpty() ? kFalseStartCode : result.dqCode.left(2), 2);
    else if (result.status == ResultStatus::dq || result.status == ResultStatus::dnf)
        code = hy3TextField(result.dqCode.left(2), 2);

    return hy3RoundLetter(result.round) + decimal(raised, 8) + hy3CourseLetter(result.course)
           + timeCode(result.status) + code + (result.isExhibition ? QStringLiteral("X") : QStringLiteral(" "))
           + blanks(1) + number(0, 3) + number(result.heat, 3) + number(result.lane, 3)
           + number(result.placeInHeat.value_or(0), 3) + number(result.place, 4) + blanks(32)
           + decimal(value, 8) + blanks(9) + reactionFields(result, relay) + dateField(result.swimDate);
}

QString hy3ResultLine(const SwimResult& result, bool relay, const QString& code)
{
    return hy3FinishedLine(code + hy3ResultFields(result, relay));
}

QStringList hy3G1Lines(const std::vector<double>& splits, Round round, Course course, qint64 distance)
{
    QStringList lines;
    if (splits.size() < 2)
        return lines;
    // The count is the distance swum at the split in 25s, in every course:
    // 100 LCM split at 50 and 100 is "2 4", 100 SCY split every 25 "1 2 3 4"
    // (the SEC and mm5 results). Without a distance the splits divide
    // evenly, the pool length is taken for one split.
    qint64 lengthFactor = course == Course::lcm ? 2 : 1;
    const qint64 count = qint64(splits.size());
    if (distance > 0 && distance % count == 0 && (distance / count) % 25 == 0)
        lengthFactor = distance / count / 25;
    const QString letter = hy3RoundLetter(round);
    QString body;
    for (size_t i = 0; i < splits.size(); ++i) {
        if (i % kSplitsPerLine == 0) {
            if (!body.isEmpty())
                lines.append(hy3FinishedLine(body));
            body = QStringLiteral("G1");
        }
        body += letter + number(qint64(i + 1) * lengthFactor, 2) + decimal(splits[i], 8);
    }
    lines.append(hy3FinishedLine(body));
    return lines;
}

QString hy3H1Line(const QString& code, const QString& description)
{
    return hy3FinishedLine(QStringLiteral("H1") + hy3TextField(code, 2) + hy3TextField(description, 124));
}

std::optional<QString> hy3DQLine(const SwimResult& result, const QString& description)
{
    // Only a swim that was not a valid swim gets a disqualification line: the
    // reader marks every result followed by an H1 as disqualified.
    QString code = result.dqCode;
    switch (result.status) {
    case ResultStatus::dq:
        break;
    case ResultStatus::dfs:
        if (code.isEmpty())
            code = kFalseStartCode;
        break;
    case ResultStatus::dnf:
        if (code.isEmpty())
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    QString text = description;
    if (text.isEmpty() && code == kFalseStartCode)
        text = QStringLiteral("Declared false start");
    return hy3H1Line(code, text);
}

void WrittenNameChanges::count(const Athlete& athlete, std::initializer_list<std::pair<QString, int>> fields)
{
    if (counted.contains(athlete.id))
        return;
    counted.insert(athlete.id);
    bool foreign = false;
    bool longer = false;
    for (const auto& [text, width] : fields) {
        foreign = foreign || hasNonLatinLetters(text);
        longer = longer || trimmedSpacesAndTabs(hy3LatinText(text)).size() > width;
    }
    transliterated += foreign;
    cut += longer;
}

void WrittenNameChanges::countName(const QString& what, const QString& text, int width, bool code, bool tellCut,
                                   const std::optional<QString>& written)
{
    const QString key = what + QLatin1Char('|') + text;
    if (namedKeys_.contains(key))
        return;
    namedKeys_.insert(key);
    named_.push_back(Named{what, text, width, code, tellCut, written});
}

QStringList WrittenNameChanges::notes(const QString& format, const QString& fieldText) const
{
    QStringList out;
    for (const Named& n : named_) {
        const QString shown = trimmedSpacesAndTabs(n.text);
        if (hasNonLatinLetters(n.text)) {
            const QString written = n.written ? *n.written
                : trimmedSpacesAndTabs(n.code ? hy3TextField(n.text, n.width) : hy3NameField(n.text, n.width));
            out << QStringLiteral("%1 \"%2\" is written in Latin letters as \"%3\": an %4 file holds only the letters "
                                  "of the Windows code page.")
                       .arg(n.what, shown, written, format);
        }
        if (n.tellCut)
            if (const auto cut = cutFieldNote(n.what, n.text, n.width, format))
                out << *cut;
    }
    if (transliterated > 0)
        out << QStringLiteral("%L1 %2 written in Latin letters: an %3 file holds only the letters of the Windows "
                              "code page.")
                   .arg(transliterated)
                   .arg(transliterated == 1 ? QStringLiteral("athlete's name is") : QStringLiteral("athletes' names are"),
                        format);
    if (cut > 0)
        out << QStringLiteral("%L1 %2 cut to fit: %3.")
                   .arg(cut)
                   .arg(cut == 1 ? QStringLiteral("athlete's name is") : QStringLiteral("athletes' names are"),
                        fieldText);
    return out;
}

std::optional<QString> cutFieldNote(const QString& what, const QString& text, int width, const QString& format)
{
    if (trimmedSpacesAndTabs(hy3TextField(text, int(text.size()) * 4 + 1)).size() <= width)
        return std::nullopt;
    return QStringLiteral("%1 is cut to its first %2 characters: an %3 file has no room for more.")
        .arg(what)
        .arg(width)
        .arg(format);
}

QString hy3FileText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace qvl
