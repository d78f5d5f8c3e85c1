/*
 * Manages a team database's attendance codes, the tokens by which session marks refer to them, and
 * the text form of points. An empty stored list stands for the factory codes: readers go through
 * `effectiveCodes`, while edits first copy the factory list into the database. Marks hold a token
 * rather than a code's id, so `updateCode` passes a changed token on to the sessions through
 * `renameToken`. Hiding or deleting a visible code is first checked against `codeTypeCounts`, so
 * that a visible code of its kind remains. Formatting and parsing of points share one table of
 * fraction glyphs and touch no database.
 */
#include "store/edits/attendance_engine.h"

#include "model/text_fields.h"
#include "store/edits/database_operations.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace attendance_engine {
namespace {

// Must run before an edit touches the list. Without it, adding one code to an empty list would
// make the list non-empty with that code alone, and `effectiveCodes` would stop returning the
// factory codes.
void storeFactoryCodesIfNone(TeamDatabase& db)
{
    if (!db.attendanceCodes.isEmpty())
        return;
    const std::vector<AttendanceCode>& factory = AttendanceCode::factoryDefaults();
    db.attendanceCodes = QList<AttendanceCode>(factory.cbegin(), factory.cend());
}

// A refusal when the code is visible and no other visible code of its kind
// would remain.
AttendanceCodeMutationResult lastOfItsKind(const TeamDatabase& db, const QUuid& id, bool countsAsAbsence)
{
    // The code itself is left out of the counts, so zero means that no other visible code of its
    // kind exists. Callers ask only when a visible code is about to go.
    const AttendanceCodeTypeCounts counts = AttendanceEngine::codeTypeCounts(db, id);
    if (countsAsAbsence && counts.absent < 1)
        return AttendanceCodeMutationResult::wouldRemoveLastAbsent;
    if (!countsAsAbsence && counts.present < 1)
        return AttendanceCodeMutationResult::wouldRemoveLastPresent;
    return AttendanceCodeMutationResult::ok;
}

struct Fraction {
    double value;
    char16_t glyph;
};

// Tried in this order: a value near two of them takes the first.
constexpr Fraction kFractions[] = {
    {1.0 / 4, u'\u00BC'}, {1.0 / 3, u'\u2153'}, {1.0 / 2, u'\u00BD'}, {2.0 / 3, u'\u2154'}, {3.0 / 4, u'\u00BE'},
    {1.0 / 5, u'\u2155'}, {2.0 / 5, u'\u2156'}, {3.0 / 5, u'\u2157'}, {4.0 / 5, u'\u2158'}, {1.0 / 6, u'\u2159'},
    {5.0 / 6, u'\u215A'}, {1.0 / 8, u'\u215B'}, {3.0 / 8, u'\u215C'}, {5.0 / 8, u'\u215D'}, {7.0 / 8, u'\u215E'},
};

const QString kNotANumber = QStringLiteral("\u2014");

// A whole number of any size in plain digits (never cast to an integer).
QString wholeText(double value)
{
    return fixedNumberText(value, 0);
}

// Only the plain decimal form reads, and only to a finite value: no "nan",
// "inf", hex or digit grouping, nothing out of range.
std::optional<double> plainNumber(const QString& text)
{
    // The anchors make the whole text match, so "1.5x" fails, while "5.", ".5" and "1e3" pass. The
    // form alone does not bound the size: "1e999" matches and is turned away by the checks after
    // the conversion.
    static const QRegularExpression form(QStringLiteral(R"(\A[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\z)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace
} // namespace attendance_engine

namespace AttendanceEngine {

std::vector<AttendanceCode> effectiveCodes(const TeamDatabase& db)
{
    if (db.attendanceCodes.isEmpty())
        return AttendanceCode::factoryDefaults();
    return std::vector<AttendanceCode>(db.attendanceCodes.cbegin(), db.attendanceCodes.cend());
}

// Filters a copy, so the stored list keeps its hidden codes and its order.
std::vector<AttendanceCode> activeCodes(const TeamDatabase& db)
{
    std::vector<AttendanceCode> codes = effectiveCodes(db);
    codes.erase(std::remove_if(codes.begin(), codes.end(), [](const AttendanceCode& c) { return c.isHidden; }),
                codes.end());
    return codes;
}

// Keys are lower case, so a caller must lower the token before looking it up. Where two codes
// differ only in case, the first in the list wins. Hidden codes are included, so a mark made
// before its code was hidden still finds it.
QHash<QString, AttendanceCode> codesByToken(const TeamDatabase& db)
{
    QHash<QString, AttendanceCode> byToken;
    for (const AttendanceCode& code : effectiveCodes(db)) {
        const QString key = code.code.toLower();
        if (!byToken.contains(key))
            byToken.insert(key, code);
    }
    return byToken;
}

// A visible "P" wins whatever its points, and is returned in its stored spelling. Otherwise the
// visible non-absence code with the most points is taken; the strict comparison keeps the earlier
// of two equals, so points of 0.5, 1 and 1 give the second code. With no such code the result is a
// plain "P", which need not be in the list.
QString defaultPresentToken(const TeamDatabase& db)
{
    const std::vector<AttendanceCode> codes = activeCodes(db);
    for (const AttendanceCode& c : codes)
        if (c.code.compare(QLatin1String("P"), Qt::CaseInsensitive) == 0)
            return c.code;
    const AttendanceCode* best = nullptr;
    for (const AttendanceCode& c : codes)
        if (!c.countsAsAbsence && (!best || c.points > best->points))
            best = &c;
    return best ? best->code : QStringLiteral("P");
}

QString defaultAbsentToken(const TeamDatabase& db)
{
    const std::vector<AttendanceCode> codes = activeCodes(db);
    for (const AttendanceCode& c : codes)
        if (c.code.compare(QLatin1String("AU"), Qt::CaseInsensitive) == 0)
            return c.code;
    // Unlike the present default, points play no part here: the first visible absence code in list
    // order is taken.
    for (const AttendanceCode& c : codes)
        if (c.countsAsAbsence)
            return c.code;
    return QStringLiteral("AU");
}

AttendanceCodeTypeCounts codeTypeCounts(const TeamDatabase& db, const std::optional<QUuid>& excluding)
{
    AttendanceCodeTypeCounts counts;
    for (const AttendanceCode& c : activeCodes(db)) {
        if (excluding && c.id == *excluding)
            continue;
        if (c.countsAsAbsence)
            ++counts.absent;
        else
            ++counts.present;
    }
    return counts;
}

void addCode(AttendanceCode code, TeamDatabase& db)
{
    attendance_engine::storeFactoryCodesIfNone(db);
    code.code = trimmedSpacesAndTabs(code.code);
    code.label = trimmedSpacesAndTabs(code.label);
    db.attendanceCodes.append(std::move(code));
}

void updateCode(AttendanceCode code, TeamDatabase& db)
{
    attendance_engine::storeFactoryCodesIfNone(db);
    const auto stored = std::find_if(db.attendanceCodes.begin(), db.attendanceCodes.end(),
                                     [&](const AttendanceCode& c) { return c.id == code.id; });
    if (stored == db.attendanceCodes.end())
        return;
    // Both tokens are copied here because the assignment below overwrites the stored code and
    // moves from the new one.
    const QString oldToken = stored->code;
    code.code = trimmedSpacesAndTabs(code.code);
    code.label = trimmedSpacesAndTabs(code.label);
    const QString newToken = code.code;
    *stored = std::move(code);
    renameToken(oldToken, newToken, db);
}

// Returns the number of marks changed, not of sessions. A change of case alone, such as "au" to
// "AU", returns 0 and leaves the marks as they are, since tokens are matched without regard to
// case.
qint64 renameToken(const QString& from, const QString& to, TeamDatabase& db)
{
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return 0;
    qint64 changed = 0;
    const auto holdsToken = [&](const AttendanceMark& mark) {
        return mark.codeToken.compare(from, Qt::CaseInsensitive) == 0;
    };
    // Only the sessions that hold the token are written.
    db.attendanceSessions.changeWhere(
        [&](const AttendanceSessionEntry& session) {
            return std::any_of(session.records.cbegin(), session.records.cend(), holdsToken);
        },
        [&](AttendanceSessionEntry& session) {
            for (AttendanceMark& mark : session.records)
                if (holdsToken(mark)) {
                    mark.codeToken = to;
                    ++changed;
                }
            // Reached only for sessions picked by the first function, so untouched sessions keep
            // their time of change.
            session.updatedAt = nowWholeSeconds();
        });
    return changed;
}

AttendanceCodeMutationResult deleteCode(const AttendanceCode& code, TeamDatabase& db)
{
    // A hidden code does not count towards its kind, so deleting one needs no check. A refusal
    // returns before the factory list is stored and leaves the database unchanged.
    if (!code.isHidden)
        if (const auto refusal = attendance_engine::lastOfItsKind(db, code.id, code.countsAsAbsence);
            refusal != AttendanceCodeMutationResult::ok)
            return refusal;
    attendance_engine::storeFactoryCodesIfNone(db);
    // Only the list changes; marks that hold the deleted code's token keep it.
    removeWhere(db.attendanceCodes, [&](const AttendanceCode& c) { return c.id == code.id; });
    return AttendanceCodeMutationResult::ok;
}

AttendanceCodeMutationResult setHidden(bool hidden, const AttendanceCode& code, TeamDatabase& db)
{
    // Judged before the factory list is stored, so a refusal leaves the
    // database exactly as it was.
    const std::vector<AttendanceCode> codes = effectiveCodes(db);
    const auto stored =
        std::find_if(codes.cbegin(), codes.cend(), [&](const AttendanceCode& c) { return c.id == code.id; });
    if (stored == codes.cend())
        return AttendanceCodeMutationResult::ok;
    // Only the step from visible to hidden can use up a kind. Showing a code, or hiding a hidden
    // one again, skips the check.
    if (hidden && !stored->isHidden)
        if (const auto refusal = attendance_engine::lastOfItsKind(db, code.id, code.countsAsAbsence);
            refusal != AttendanceCodeMutationResult::ok)
            return refusal;
    attendance_engine::storeFactoryCodesIfNone(db);
    // Searched again by id, because the code found above belongs to a local copy and changing it
    // would not reach the database.
    for (AttendanceCode& c : db.attendanceCodes)
        if (c.id == code.id) {
            c.isHidden = hidden;
            break;
        }
    return AttendanceCodeMutationResult::ok;
}

// Meant for display, and lossy: the fraction part becomes a glyph when it lies within 0.005 of
// one, so 1.33 gives the same text as 1 1/3. A value such as 1.7 is near none and is written as a
// number rounded to four places. `pointsDecimalText` keeps up to eight places.
QString pointsText(double points)
{
    if (!std::isfinite(points))
        return attendance_engine::kNotANumber;
    const double a = std::fabs(points);
    const double w = std::floor(a);
    const double f = a - w;
    const QString sign = points < 0 ? QStringLiteral("-") : QString();
    // Fractions within 0.0005 of a whole number count as whole: 2.0003 gives "2", and 1.9997 gives
    // "2" through the carry below.
    if (f < 0.0005)
        return sign + attendance_engine::wholeText(w);
    if (f > 0.9995)
        return sign + attendance_engine::wholeText(w + 1);
    // The whole part is left out when it is zero, so 0.5 shows the glyph alone, without a leading
    // "0".
    for (const attendance_engine::Fraction& fraction : attendance_engine::kFractions)
        if (std::fabs(f - fraction.value) < 0.005)
            return sign + (w > 0 ? attendance_engine::wholeText(w) : QString()) + QChar(fraction.glyph);
    const double r = std::round(a * 10000) / 10000;
    return sign + (std::floor(r) == r ? attendance_engine::wholeText(r) : generalNumberText(r));
}

QString pointsDecimalText(double points)
{
    if (!std::isfinite(points))
        return attendance_engine::kNotANumber;
    // Past about 1e300 the scaled value is no longer finite; such a value has
    // no decimals to round anyway.
    const double scaled = points * 100000000.0;
    // Rounding to eight places removes binary noise: 0.1 + 0.2 comes out as "0.3".
    const double r = std::isfinite(scaled) ? std::round(scaled) / 100000000.0 : points;
    if (std::floor(r) == r)
        return attendance_engine::wholeText(r);
    QString text = fixedNumberText(r, 8);
    // Whole numbers have returned above, so only zeros after the decimal point are cut: 0.25 goes
    // from "0.25000000" to "0.25", while "10" never gets here.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Tries the readings from strict to loose: a plain number, the same with commas as decimal points
// ("1,5" gives 1.5), a closing fraction glyph, then a quotient. Empty or unreadable text gives no
// value rather than zero.
std::optional<double> parsePoints(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto value = attendance_engine::plainNumber(text))
        return value;
    QString pointed = text;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    if (const auto value = attendance_engine::plainNumber(pointed))
        return value;
    for (const attendance_engine::Fraction& fraction : attendance_engine::kFractions) {
        if (!pointed.endsWith(QChar(fraction.glyph)))
            continue;
        // The text before the glyph may end in spaces, so "2 ¾" gives 2.75. If it is neither empty
        // nor a number, the input is refused without trying the quotient.
        const QString whole = trimmedSpacesAndTabs(pointed.chopped(1));
        if (whole.isEmpty())
            return fraction.value;
        if (const auto value = attendance_engine::plainNumber(whole))
            return *value + fraction.value;
        return std::nullopt;
    }
    const QStringList pieces = pointed.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    // Each side may itself have decimals: "1,5/2" arrives as "1.5/2" and gives 0.75.
    const auto over = attendance_engine::plainNumber(trimmedSpacesAndTabs(pieces.at(0)));
    const auto under = attendance_engine::plainNumber(trimmedSpacesAndTabs(pieces.at(1)));
    if (!over || !under || *under == 0)
        return std::nullopt;
    const double value = *over / *under;
    // Two finite sides can still overflow when divided, as in "1e300/1e-300".
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace AttendanceEngine

} // namespace qvl
