/*
 * Turns the model's closed value sets into display text and reads codes into them. The event name
 * functions build on the stroke names, and courseListFromCodes cuts a course-mode code into
 * letters that courseFromCode reads. The gender, round and course parsers normalize their text
 * first, while the two stroke-letter functions compare it as given. Unrecognized codes end in a
 * fallback or in no value, not in an error; only the JSON reading can throw.
 */
#include "model/enums.h"

#include "model/text_fields.h"

namespace qvl {

namespace {

// Leading and trailing spaces and tabs go (line breaks stay), then upper case.
QString normalizedCode(const QString& text)
{
    return trimmedAsciiSpacesAndTabs(text).toUpper();
}

QString strokeShortWord(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("Free");
    case Stroke::back: return QStringLiteral("Back");
    case Stroke::breast: return QStringLiteral("Breast");
    case Stroke::fly: return QStringLiteral("Fly");
    case Stroke::im: return QStringLiteral("IM");
    case Stroke::diving: return QStringLiteral("Diving");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. Without a
    // default case, compilers can warn when a new stroke is not handled here.
    return {};
}

} // namespace

PowerPointsTable JsonCoder<PowerPointsTable>::read(const QJsonValue& v)
{
    if (!v.isString())
        throw JsonReadError(QStringLiteral("expected the text of a PowerPointsTable"));
    const QString text = v.toString();
    // Names match whole and case-sensitively: "fina" passes both tests, is noted as unknown and
    // reads as ambrel.
    if (text == QLatin1String("FINA"))
        return PowerPointsTable::fina;
    if (text == QLatin1String("NISCA"))
        return PowerPointsTable::nisca;
    // Read as the default table, as always; but a name this version does not
    // list may be a table a newer version added, which a write would turn
    // into the default for good.
    if (!text.isEmpty() && text != QLatin1String("HyTek1"))
        JsonUnknownContent::noteUnknownValue();
    return PowerPointsTable::ambrel;
}

QString strokeDisplayName(Stroke stroke, bool isRelay)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("Freestyle");
    case Stroke::back: return QStringLiteral("Backstroke");
    case Stroke::breast: return QStringLiteral("Breaststroke");
    case Stroke::fly: return QStringLiteral("Butterfly");
    // The relay flag matters for this stroke only.
    case Stroke::im: return isRelay ? QStringLiteral("Medley") : QStringLiteral("Individual Medley");
    case Stroke::diving: return QStringLiteral("Diving");
    }
    return {};
}

const std::vector<Stroke>& medleyRelayOrder()
{
    // Built once and kept for the life of the program, so the returned reference stays valid.
    static const std::vector<Stroke> order{Stroke::back, Stroke::breast, Stroke::fly, Stroke::free};
    return order;
}

QString resultStatusCode(ResultStatus status)
{
    // The raw value of ok is empty and would show as a blank, so it alone gets its own text.
    return status == ResultStatus::ok ? QStringLiteral("OK") : rawValue(status);
}

bool isSchool(TeamType type)
{
    return type == TeamType::college || type == TeamType::highSchool;
}

QString eventDisplayName(Stroke stroke, qint64 distance, bool isRelay)
{
    // Diving goes first because its distance can hold a board code, such as 9991, which must not
    // appear in a name. The relay flag is ignored too.
    if (stroke == Stroke::diving)
        return QStringLiteral("Diving");
    const QString d = QString::number(distance);
    if (!isRelay)
        return d + QLatin1Char(' ') + strokeDisplayName(stroke, false);
    if (stroke == Stroke::im)
        return d + QStringLiteral(" Medley Relay");
    return d + QLatin1Char(' ') + strokeDisplayName(stroke, true) + QStringLiteral(" Relay");
}

QString eventShortName(Stroke stroke, qint64 distance, bool isRelay)
{
    if (stroke == Stroke::diving)
        return QStringLiteral("Diving");
    const QString d = QString::number(distance);
    if (!isRelay)
        return d + QLatin1Char(' ') + strokeShortWord(stroke);
    // Without this case the short word would give "200 IM Relay" instead of "200 Med Relay".
    if (stroke == Stroke::im)
        return d + QStringLiteral(" Med Relay");
    return d + QLatin1Char(' ') + strokeShortWord(stroke) + QStringLiteral(" Relay");
}

QString courseOptionLabel(const QString& code)
{
    static const std::array<std::pair<const char*, const char*>, 6> labels{{
        {"Y", "Yards (convert all courses)"},
        {"S", "SC Meters (convert all courses)"},
        {"L", "LC Meters (convert all courses)"},
        {"YO", "Yards Only"},
        {"SO", "SC Meters Only"},
        {"LO", "LC Meters Only"},
    }};
    for (const auto& [key, label] : labels) {
        if (code == QLatin1String(key))
            return QString::fromUtf8(label);
    }
    // Any code outside the table lands here, unlisted ones included: "YSL" becomes the code itself
    // followed by the multi-course text.
    return code + QStringLiteral(" \u2014 multi-course cuts");
}

std::vector<Course> courseListFromCodes(const QString& code)
{
    // Three characters are read as an order of courses: "LSY" gives lcm, scm, scy. Repeated
    // letters are kept as repeated courses.
    if (code.size() == 3) {
        return {courseFromCode(code.mid(0, 1)), courseFromCode(code.mid(1, 1)), courseFromCode(code.mid(2, 1))};
    }
    // Other lengths use the first letter only, so "YO" gives scy and the "O" is dropped. An empty
    // code also gives scy, so the list is never empty.
    return {courseFromCode(code.left(1))};
}

QString divingBoardLabel(std::optional<qint64> board)
{
    if (!board)
        return {};
    if (*board == 5 || *board == 10)
        return QString::number(*board) + QStringLiteral(" m platform");
    // Boards are whole numbers, so 7 stands for the 7.5 m height.
    if (*board == 7)
        return QStringLiteral("7.5 m");
    return QString::number(*board) + QStringLiteral(" m");
}

Gender genderFromCode(const QString& text)
{
    const QString t = normalizedCode(text);
    if (t.startsWith(QLatin1Char('F')) || t.startsWith(QLatin1Char('W')) || t.startsWith(QLatin1Char('G')))
        return Gender::female;
    // "MIX" needs its own test, since a leading M otherwise falls through to male, as does empty
    // text.
    if (t.startsWith(QLatin1Char('X')) || t.startsWith(QLatin1String("MIX")))
        return Gender::mixed;
    return Gender::male;
}

Round roundFromCode(const QString& text)
{
    const QString t = normalizedCode(text);
    if (t.startsWith(QLatin1Char('P')))
        return Round::prelim;
    // "SW" is kept out so that "Swim-off" reaches the swim-off test below; "Semi" stops here.
    if (t.startsWith(QLatin1Char('S')) && !t.startsWith(QLatin1String("SW")))
        return Round::semi;
    if (t.startsWith(QLatin1Char('O')) || t.startsWith(QLatin1String("SW")))
        return Round::swimOff;
    if (t.startsWith(QLatin1Char('T')))
        return Round::timeTrial;
    // Finals have no test of their own: "F", empty text and unknown codes all arrive here.
    return Round::final;
}

Course courseFromCode(const QString& text)
{
    const QString t = normalizedCode(text);
    // "SCY" must be matched before the S prefix test below, which would read it as scm.
    if (t.isEmpty() || t == QLatin1String("SCY"))
        return Course::scy;
    if (t.startsWith(QLatin1Char('Y')) || t == QLatin1String("2") || t == QLatin1String("25Y"))
        return Course::scy;
    // The digits count only as the whole text, with 1 for scm, 2 for scy and 3 for lcm; "25Y"
    // therefore does not clash with "2".
    if (t.startsWith(QLatin1Char('S')) || t == QLatin1String("1") || t == QLatin1String("SCM"))
        return Course::scm;
    if (t.startsWith(QLatin1Char('L')) || t == QLatin1String("3") || t == QLatin1String("LCM"))
        return Course::lcm;
    return Course::scy;
}

Stroke strokeFromCode(const QString& text)
{
    if (text == QLatin1String("B"))
        return Stroke::back;
    if (text == QLatin1String("C"))
        return Stroke::breast;
    if (text == QLatin1String("D"))
        return Stroke::fly;
    if (text == QLatin1String("E"))
        return Stroke::im;
    // G and H are not stored raw values of Stroke; they are diving too, and
    // divingBoardFromStrokeCode tells the boards apart. Keep the letters of both functions in
    // step.
    if (text == QLatin1String("F") || text == QLatin1String("G") || text == QLatin1String("H"))
        return Stroke::diving;
    return Stroke::free;
}

Stroke strokeFromNumber(qint64 number)
{
    switch (number) {
    case 2: return Stroke::back;
    case 3: return Stroke::breast;
    case 4: return Stroke::fly;
    case 5: return Stroke::im;
    case 6:
    case 7:
    case 8: return Stroke::diving;
    // Takes 1 as well as every number outside 2 to 8.
    default: return Stroke::free;
    }
}

std::optional<qint64> divingBoardFromEventDistance(qint64 distance)
{
    // Takes a plain board height or its 99xx form: 9993 gives 3, and 9910 gives 10. A swimming
    // distance such as 100 gives no board.
    switch (distance) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 10: return distance;
    case 9991: return 1;
    case 9993: return 3;
    case 9995: return 5;
    case 9997: return 7;
    case 9910: return 10;
    default: return std::nullopt;
    }
}

std::optional<qint64> divingBoardFromStrokeCode(const QString& text)
{
    if (text == QLatin1String("F"))
        return 1;
    if (text == QLatin1String("G"))
        return 3;
    if (text == QLatin1String("H"))
        return 10;
    return std::nullopt;
}

const QStringList& MeetCourseMode::allCodes()
{
    // Six single-course codes, then all six orders of Y, S and L.
    static const QStringList codes{
        QStringLiteral("Y"), QStringLiteral("YO"), QStringLiteral("S"), QStringLiteral("SO"),
        QStringLiteral("L"), QStringLiteral("LO"), QStringLiteral("YSL"), QStringLiteral("YLS"),
        QStringLiteral("SLY"), QStringLiteral("LSY"), QStringLiteral("SYL"), QStringLiteral("LYS"),
    };
    return codes;
}

MeetCourseMode MeetCourseMode::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "MeetCourseMode");
    // The code is not checked against allCodes, so an unlisted one is kept and written back
    // unchanged.
    return MeetCourseMode{r.required<QString>("raw")};
}

QJsonValue MeetCourseMode::toJson() const
{
    JsonObjectWriter w("MeetCourseMode");
    w.write("raw", raw);
    return w;
}

} // namespace qvl
