/*
 * Reads and rewrites dive codes as users key them. Where the position letter matters, the entry is
 * trimmed and upper-cased, then loses its trailing V, because the letter stands before that mark.
 * Only normalizedDiveCode checks the whole form; the other functions work on partial or odd
 * entries too.
 */
#include "model/dive_code.h"

#include "model/text_fields.h"

namespace qvl {

namespace {

QString trimmedUpper(const QString& text)
{
    return trimmedSpacesAndTabs(text).toUpper();
}

bool isPositionLetter(QChar c)
{
    return c == u'A' || c == u'B' || c == u'C' || c == u'D';
}

// Removes one trailing "V"; says whether there was one.
bool chopVoluntaryMark(QString& code)
{
    // Sees only an upper-case V, so callers pass text from trimmedUpper. One mark goes per call:
    // "101CVV" becomes "101CV", which normalizedDiveCode then rejects.
    if (!code.endsWith(u'V'))
        return false;
    code.chop(1);
    return true;
}

} // namespace

std::optional<NormalizedDiveCode> normalizedDiveCode(const QString& entry)
{
    QString code = trimmedUpper(entry);
    if (code.isEmpty())
        return std::nullopt;
    const bool voluntary = chopVoluntaryMark(code);
    // A lone "V" is empty by now; the size test keeps back() off an empty string.
    if (code.size() < 2 || !isPositionLetter(code.back()))
        return std::nullopt;
    const qsizetype digits = code.size() - 1;
    if (digits != 3 && digits != 4)
        return std::nullopt;
    // Numeric characters of other scripts pass here, though diveNumberValue gives 0 for them.
    for (qsizetype i = 0; i < digits; ++i)
        if (!code[i].isNumber())
            return std::nullopt;
    return NormalizedDiveCode{code, voluntary};
}

QString diveNumber(const QString& code)
{
    const QString text = trimmedUpper(code);
    qsizetype n = 0;
    while (n < text.size() && text[n].isNumber())
        ++n;
    return text.left(n);
}

QString divePositionLetter(const QString& code)
{
    QString text = trimmedUpper(code);
    chopVoluntaryMark(text);
    if (!text.isEmpty() && isPositionLetter(text.back()))
        return QString(text.back());
    return {};
}

QString divePositionName(const QString& letter)
{
    const QString upper = letter.toUpper();
    if (upper == u"A")
        return QStringLiteral("Straight");
    if (upper == u"B")
        return QStringLiteral("Pike");
    if (upper == u"C")
        return QStringLiteral("Tuck");
    if (upper == u"D")
        return QStringLiteral("Free");
    return letter;
}

std::optional<int> diveGroupNumber(const QString& code)
{
    const QString text = trimmedSpacesAndTabs(code);
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.front();
    if (first >= u'1' && first <= u'6')
        return first.unicode() - u'0';
    return std::nullopt;
}

QString diveCodeWithPosition(const QString& code, const QString& position)
{
    QString text = trimmedUpper(code);
    const bool voluntary = chopVoluntaryMark(text);
    // The mark is off by now, or it would hide the letter. "101CV" with position "b" goes through
    // "101C", "101" and "101B" to "101BV".
    if (!text.isEmpty() && isPositionLetter(text.back()))
        text.chop(1);
    const QString letter = position.toUpper();
    if (letter.size() == 1 && isPositionLetter(letter.front()))
        text += letter;
    if (voluntary)
        text += u'V';
    return text;
}

QString diveCodeWithVoluntary(const QString& code, bool voluntary)
{
    QString text = trimmedUpper(code);
    chopVoluntaryMark(text);
    // Tested after the chop, so a lone "V" also gives "" and the mark never stands without a code.
    if (text.isEmpty())
        return {};
    if (voluntary)
        text += u'V';
    return text;
}

qint64 diveNumberValue(const QString& digits)
{
    // Eighteen nines still fit in a qint64, while nineteen digits may not. Leading zeros count
    // towards the limit.
    if (digits.isEmpty() || digits.size() > 18)
        return 0;
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace qvl
