/*
 * Converts between the texts and numbers exchanged by sync and the model's dates, genders, times,
 * statuses and boards. Readers answer unusable input with an empty optional or the caller's
 * fallback, so the caller decides what to keep. Dates are first checked for their form here, then
 * handed to the model's date readers, and the result is tested against the storable years. Status
 * letters go through one table in both directions, so writing and reading cannot drift apart.
 */
#include "sync/wire/wire_text.h"

#include "model/dates.h"
#include "model/json_coding.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <cmath>

namespace qvl {

namespace wire_text {
namespace {

// Letters are held in upper case, because statusOfWireLetter raises its input before comparing.
struct StatusLetter {
    ResultStatus status;
    char16_t letter;
};

// Every status but a valid swim has a letter; each letter names one status.
constexpr std::array<StatusLetter, 5> kStatusLetters{{
    {ResultStatus::dq, u'Q'},
    {ResultStatus::ns, u'R'},
    {ResultStatus::scratch, u'S'},
    {ResultStatus::dnf, u'D'},
    {ResultStatus::dfs, u'X'},
}};

} // namespace
} // namespace wire_text

namespace {

// The year is tested on the parsed moment, not on the text, since an offset can move a moment
// across a year's end.
bool inStorableYears(const QDateTime& moment)
{
    const int year = moment.date().year();
    return moment.isValid() && year >= 1 && year <= 9999;
}

// A whole text of one optional sign and decimal digits that fits 64 bits.
std::optional<qint64> signedInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // The digits are gathered as a positive number with overflow checks and negated last, so the
    // negation itself cannot overflow.
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
            return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

// The pattern checks only the form: a month of 13 passes it, and the parser's result then decides.
std::optional<QDateTime> parseWireDate(QStringView text)
{
    // Qt's own ISO reader also takes texts without a zone, which would then
    // be read in the local zone; the profile demands one.
    static const QRegularExpression internetDateTime(QRegularExpression::anchoredPattern(QStringLiteral(
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(?:\\.\\d{1,9})?(?:Z|[+-]\\d{2}:\\d{2})")));
    if (!internetDateTime.match(text).hasMatch())
        return std::nullopt;
    const auto moment = parseIsoDate(text);
    if (!moment || !inStorableYears(*moment))
        return std::nullopt;
    return moment;
}

std::optional<QDateTime> parseWireDay(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QStringList pieces = trimmed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Empty pieces were skipped, so "25//3/24" also counts as three. A piece with inner spaces is
    // no integer here and sends the whole text to the lenient reader.
    if (pieces.size() == 3) {
        const auto d = signedInteger(pieces[0]);
        const auto m = signedInteger(pieces[1]);
        const auto y = signedInteger(pieces[2]);
        // A first number of 13 or more cannot be a month, so the order is certain; "05/12/2007" is
        // left to the lenient reader. "25/3/24" gives 25 March 2024, "25/3/75" gives 1975.
        if (d && m && y && *d >= 13 && *d <= 31 && *m >= 1 && *m <= 12) {
            const qint64 year = *y < 30 ? *y + 2000 : (*y < 100 ? *y + 1900 : *y);
            // The calendar rolls a day past the month's end into the next
            // month and refuses years outside 1 to 9999.
            return sharedGregorianCalendar().date(year, *m, *d, 12);
        }
    }
    const auto day = parseLenientDate(trimmed);
    if (!day || !inStorableYears(*day))
        return std::nullopt;
    return day;
}

Gender parseWireGender(const std::optional<QString>& text, Gender fallback)
{
    // A missing text becomes an empty word, which is in none of the sets and so ends at the
    // fallback.
    const QString word = text.value_or(QString()).trimmed().toLower();
    static const QSet<QString> male{QStringLiteral("m"), QStringLiteral("male"), QStringLiteral("men"),
                                    QStringLiteral("boy"), QStringLiteral("boys")};
    static const QSet<QString> female{QStringLiteral("f"),     QStringLiteral("w"),    QStringLiteral("female"),
                                      QStringLiteral("women"), QStringLiteral("girl"), QStringLiteral("girls")};
    static const QSet<QString> mixed{QStringLiteral("x"), QStringLiteral("mixed"), QStringLiteral("coed"),
                                     QStringLiteral("co-ed")};
    if (male.contains(word))
        return Gender::male;
    if (female.contains(word))
        return Gender::female;
    if (mixed.contains(word))
        return Gender::mixed;
    return fallback;
}

QString wireGenderWord(Gender gender)
{
    switch (gender) {
    case Gender::male:
        return QStringLiteral("male");
    case Gender::female:
        return QStringLiteral("female");
    case Gender::mixed:
        return QStringLiteral("mixed");
    }
    // Reached only by a value outside the three enumerators.
    return QStringLiteral("male");
}

QString wireTimeText(double seconds, bool asSeconds)
{
    if (!std::isfinite(seconds) || !(seconds > 0))
        return QString();
    if (asSeconds)
        return fixedNumberText(seconds, 2);
    return formatSwimTime(seconds, false);
}

// A valid swim is not in the table and so falls through to the empty text.
QString wireStatusLetter(ResultStatus status)
{
    for (const wire_text::StatusLetter& entry : wire_text::kStatusLetters) {
        if (entry.status == status)
            return QString(QChar(entry.letter));
    }
    return QString();
}

std::optional<ResultStatus> statusOfWireLetter(QStringView letter)
{
    if (letter.size() != 1)
        return std::nullopt;
    const char16_t upper = letter.front().toUpper().unicode();
    for (const wire_text::StatusLetter& entry : wire_text::kStatusLetters) {
        if (entry.letter == upper)
            return entry.status;
    }
    return std::nullopt;
}

// An empty board is sent as 0, which diveBoardOfWire turns back into an empty board.
qint64 wireDiveBoard(const std::optional<qint64>& board)
{
    return board.value_or(0);
}

// The outer optional tells whether the number says anything, the inner one which board it names: 0
// gives a present but empty board, 5 gives board 5, 2 gives nothing at all.
std::optional<std::optional<qint64>> diveBoardOfWire(const std::optional<double>& value)
{
    if (!value)
        return std::nullopt;
    if (*value == 0)
        return std::optional<qint64>();
    // The boards a meet is dived from: 1, 3, 5, 7 (7.5 m) and 10 metres.
    for (const qint64 board : {1, 3, 5, 7, 10}) {
        if (*value == double(board))
            return std::optional<qint64>(board);
    }
    return std::nullopt;
}

} // namespace qvl
