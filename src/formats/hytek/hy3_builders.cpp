#include "formats/hytek/hy3_builders.h"

#include "formats/hytek/hy3_checksum.h"
#include "model/dates.h"
#include "model/text_fields.h"

#include <QLocale>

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

QString hy3TextField(const QString& text, int width)
{
    const QString ascii = asciiFieldText(text);
    if (ascii.size() >= width)
        return ascii.left(width);
    return ascii + blanks(width - int(ascii.size()));
}

QString hy3FinishedLine(const QString& body)
{
    // Every piece is ASCII already; folding once more keeps a caller's stray
    // character from breaking the column count.
    QString line = asciiFieldText(body);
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
    return hy3FinishedLine(QStringLiteral("B1") + hy3TextField(meetName, 45) + hy3TextField(facility, 45)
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
    return hy3FinishedLine(QStringLiteral("C1") + hy3TextField(team.code, 5) + hy3TextField(team.name, 30)
                           + hy3TextField(team.shortName.isEmpty() ? team.code : team.shortName, 16)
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
    const QString id = trimmedSpacesAndTabs(athlete.registrationID);
    const QString idPiece = id.isEmpty() ? blanks(14) : rightTextField(id.left(14), 14);
    return hy3FinishedLine(QStringLiteral("D1") + hy3SexLetter(athlete.gender) + qvl::padLeftInt(number, 5)
                           + hy3TextField(athlete.lastName, 20) + hy3TextField(athlete.firstName, 20)
                           + hy3TextField(athlete.preferredName, 20) + hy3TextField(athlete.middleName.left(1), 1)
                           + idPiece + blanks(5) + dateField(athlete.birthDate) + qvl::padLeftInt(age, 3)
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
    QString body = QStringLiteral("F3");
    for (size_t slot = 0; slot < 4; ++slot) {
        if (slot < legs.size() && legs[slot]) {
            const Athlete& athlete = legs[slot]->first;
            body += hy3SexLetter(athlete.gender) + number(legs[slot]->second, 5) + hy3TextField(athlete.lastName, 5)
                    + hy3RoundLetter(round) + QString::number(slot + 1);
        } else {
            body += blanks(13);
        }
    }
    return hy3FinishedLine(body + blanks(74));
}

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
           + number(result.placeInHeat.value_or(result.place), 3) + number(result.place, 4) + blanks(32)
           + decimal(value, 8) + blanks(relay ? 29 : 14) + dateField(result.swimDate);
}

QString hy3ResultLine(const SwimResult& result, bool relay, const QString& code)
{
    return hy3FinishedLine(code + hy3ResultFields(result, relay));
}

QStringList hy3G1Lines(const std::vector<double>& splits, Round round, Course course)
{
    QStringList lines;
    if (splits.size() < 2)
        return lines;
    const qint64 lengthFactor = course == Course::lcm ? 1 : 2;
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

QString hy3FileText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace qvl
