// Counting the yards a practice's text states or writes, and the yards a
// calendar entry shows.

#include "analysis/practice/practice_text.h"

#include "model/dates.h"
#include "model/saturating_arithmetic.h"
#include "model/text_fields.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>

namespace qvl {

namespace practice_yards {
namespace {

constexpr int kMaxBlockDepth = 8;
// Longer numbers are no distance anyone swims, and would overflow.
constexpr qsizetype kMaxDigits = 15;

struct BlockLevel {
    qsizetype indent = 0;
    qint64 rounds = 1;
};

struct LineYards {
    qint64 yards = 0;
    // The rounds of an "N rounds of:" line whose sets follow, indented.
    qint64 opensBlock = 0;
};

inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isBlankUnit(QChar c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }
inline bool isTimesSign(QChar c) { return c == u'x' || c == u'X' || c == u'\u00D7'; }

qsizetype indentation(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlankUnit(line.at(i)))
        ++i;
    return i;
}

QStringView trimmedLine(QStringView line)
{
    qsizetype b = 0;
    qsizetype e = line.size();
    while (b < e && (isBlankUnit(line.at(b)) || line.at(b) == u'\r'))
        ++b;
    while (e > b && (isBlankUnit(line.at(e - 1)) || line.at(e - 1) == u'\r'))
        --e;
    return line.mid(b, e - b);
}

qsizetype skipBlanks(QStringView s, qsizetype i)
{
    while (i < s.size() && isBlankUnit(s.at(i)))
        ++i;
    return i;
}

// Exactly three ASCII digits at `i`, then no further digit.
bool isDigitGroup(QStringView s, qsizetype i)
{
    if (i + 3 > s.size())
        return false;
    for (qsizetype k = i; k < i + 3; ++k) {
        if (!isAsciiDigit(s.at(k)))
            return false;
    }
    return i + 3 == s.size() || !isAsciiDigit(s.at(i + 3));
}

// The ASCII number at `i` ("3200", "3,200"); `i` moves past it. None when
// there are no digits there, or too many.
std::optional<qint64> readNumber(QStringView s, qsizetype& i)
{
    qint64 value = 0;
    qsizetype digits = 0;
    qsizetype j = i;
    while (j < s.size()) {
        if (isAsciiDigit(s.at(j))) {
            if (++digits > kMaxDigits)
                return std::nullopt;
            value = value * 10 + (s.at(j).unicode() - u'0');
            ++j;
            continue;
        }
        // A grouping comma: exactly three digits after it.
        if (s.at(j) == u',' && digits >= 1 && isDigitGroup(s, j + 1)) {
            ++j;
            continue;
        }
        break;
    }
    if (digits == 0)
        return std::nullopt;
    i = j;
    return value;
}

// Whether `s` at `i` holds `word` (ASCII, any case) followed by no letter.
bool wordAt(QStringView s, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > s.size() || s.mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return i + word.size() == s.size() || !s.at(i + word.size()).isLetter();
}

// The words before `end` in `item`, and the last of them.
struct WordsBefore {
    int count = 0;
    QStringView last;
};
WordsBefore wordsBefore(QStringView item, qsizetype end)
{
    WordsBefore out;
    qsizetype i = 0;
    while (i < end) {
        if (!item.at(i).isLetter()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < end && item.at(i).isLetter())
            ++i;
        ++out.count;
        out.last = item.mid(start, i - start);
    }
    return out;
}

bool isOneOf(QStringView word, std::initializer_list<QLatin1StringView> words)
{
    for (QLatin1StringView w : words) {
        if (word.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One swim or set read from where its first number begins.
struct Swim {
    qint64 yards = 0;
    // The distance of each repetition of a counted set ("10x50": 50), 0 for
    // a single swim.
    qint64 eachDistance = 0;
    // Where the swim's text ends.
    qsizetype end = 0;
    // Whether the text starts with its count ("8x100"), not its distance.
    bool countFirst = false;
};

// The generator writes widths of a 25-yard pool, which is 15 yards across.
constexpr qint64 kYardsPerWidth = 15;

// Whether the word "x" (a times sign written as a letter) is at `i`.
bool letterTimesAt(QStringView s, qsizetype i)
{
    return (s.at(i) == u'x' || s.at(i) == u'X') && (i + 1 == s.size() || !s.at(i + 1).isLetter());
}

// The swim whose first number `first` ends at `j`: a count times its
// distances ("8x100", "3 x 4 x 50"), a distance, a stroke and its count
// ("50 free x 8", "200 x 3"), widths ("30 widths"), or the distance alone
// when it is 25 or more. None (0 yards) for a smaller number.
Swim swimAfter(QStringView item, qint64 first, qsizetype j)
{
    qint64 product = first;
    qsizetype lastFactorEnd = -1;
    qint64 lastFactor = 0;
    for (;;) {
        qsizetype k = skipBlanks(item, j);
        if (k >= item.size() || !isTimesSign(item.at(k)))
            break;
        k = skipBlanks(item, k + 1);
        const auto factor = readNumber(item, k);
        if (!factor)
            break;
        product = saturatingMultiply(product, *factor);
        lastFactor = *factor;
        lastFactorEnd = k;
        j = k;
    }
    if (lastFactorEnd >= 0)
        return {product, lastFactor, j, true};
    // "30 widths".
    qsizetype k = skipBlanks(item, j);
    if (k > j && (wordAt(item, k, QLatin1StringView("widths")) || wordAt(item, k, QLatin1StringView("width"))))
        return {saturatingMultiply(first, kYardsPerWidth), 0, k + (wordAt(item, k, QLatin1StringView("widths")) ? 6 : 5)};
    if (first < 25)
        return {0, 0, j};
    // "50 free x 8": up to two words, then the count.
    int words = 0;
    while (k < item.size() && item.at(k).isLetter() && !letterTimesAt(item, k) && words < 2) {
        while (k < item.size() && item.at(k).isLetter())
            ++k;
        ++words;
        k = skipBlanks(item, k);
    }
    if (k > j && k < item.size() && isTimesSign(item.at(k))) {
        qsizetype f = skipBlanks(item, k + 1);
        if (const auto count = readNumber(item, f); count && (f == item.size() || !item.at(f).isLetter()))
            return {saturatingMultiply(first, *count), first, f, false};
    }
    return {first, 0, j};
}

// Words after which a number is no swim of its own: a send-off, a pace, a
// heart rate, or some of the swims before it.
bool endsWithNoSwimWord(QStringView word)
{
    return isOneOf(word, {QLatin1StringView("on"), QLatin1StringView("at"), QLatin1StringView("under"),
                          QLatin1StringView("every"), QLatin1StringView("last"), QLatin1StringView("first"),
                          QLatin1StringView("odd"), QLatin1StringView("even"), QLatin1StringView("hr"),
                          QLatin1StringView("by"), QLatin1StringView("of"), QLatin1StringView("rest"),
                          QLatin1StringView("pace"), QLatin1StringView("with"), QLatin1StringView("count")});
}

// The further swims a coach lists after the first without a separator
// ("100 fly 100 back 100 breast 100 free", "400 free on 6:00 200 kick"):
// each is a number standing alone after a word or a send-off time, within
// two words of the swim before it, and followed by a space, a times sign or
// the item's end ("Idiot 75s" is a name, not a swim).
qint64 listedSwimsYards(QStringView item, qsizetype from)
{
    qint64 total = 0;
    qsizetype i = from;
    int words = 0;
    QStringView lastWord;
    bool afterTime = false;
    while (i < item.size()) {
        const QChar c = item.at(i);
        if (isBlankUnit(c)) {
            ++i;
            continue;
        }
        if (c.isLetter()) {
            const qsizetype start = i;
            while (i < item.size() && item.at(i).isLetter())
                ++i;
            lastWord = item.mid(start, i - start);
            ++words;
            afterTime = false;
            continue;
        }
        if (c == u':' && i + 1 < item.size() && isAsciiDigit(item.at(i + 1))) {
            // A send-off without minutes (":30").
            i += 1;
            while (i < item.size() && isAsciiDigit(item.at(i)))
                ++i;
            afterTime = true;
            continue;
        }
        if (!isAsciiDigit(c))
            return total; // a dash, a sign or a mark: the list ends here
        const bool standsAlone = i > 0 && isBlankUnit(item.at(i - 1));
        qsizetype j = i;
        const auto number = readNumber(item, j);
        if (!number)
            return total;
        if (j < item.size() && (item.at(j) == u':' || item.at(j) == u'.')) {
            // A time ("1:30", "6:00", "1.30").
            ++j;
            while (j < item.size() && (isAsciiDigit(item.at(j)) || item.at(j) == u'.'))
                ++j;
            i = j;
            afterTime = true;
            continue;
        }
        const bool endsAlone = j == item.size() || isBlankUnit(item.at(j)) || isTimesSign(item.at(j));
        const bool afterWord = words >= 1 && words <= 2 && !endsWithNoSwimWord(lastWord);
        if (!standsAlone || !endsAlone || !(afterWord || afterTime))
            return total;
        const Swim swim = swimAfter(item, *number, j);
        if (swim.yards < 1)
            return total;
        total = saturatingAdd(total, swim.yards);
        i = swim.end;
        words = 0;
        afterTime = false;
    }
    return total;
}

// The yards of one item of a set line: the product of its first count and
// distance ("8x100 free", "Swim 4 × 50", "3 x 4 x 50", "50 free x 8"), else
// its first number as one swim when that is 25 or more and leads the item
// ("Warm up 400 free", "400k"), with the swims listed after it ("100 fly
// 100 back"), else nothing. A label before it ("Set 1:") is passed over. A
// time ("1:30", ":55"), a send-off ("on 400s"), a sequence ("50-100-150"),
// a number inside a word ("EN1"), a number after more than two words ("Stay
// under HR 150") or an item naming some of the swims before it ("Last 2x200
// w/ fins") counts nothing.
Swim itemYards(QStringView item)
{
    qsizetype i = 0;
    while (i < item.size()) {
        if (!isAsciiDigit(item.at(i))) {
            ++i;
            continue;
        }
        const QChar before = i > 0 ? item.at(i - 1) : QChar();
        if (before == u':' || before == u'.')
            return {};
        qsizetype mark = i;
        while (mark > 0 && isBlankUnit(item.at(mark - 1)))
            --mark;
        if (mark > 0 && item.at(mark - 1) == u'@')
            return {}; // a pace ("@ 500 pace") or a send-off ("@1:30")
        if (before.isLetterOrNumber())
            return {};
        qsizetype j = i;
        const auto first = readNumber(item, j);
        if (!first)
            return {};
        if (j < item.size() && item.at(j) == u':') {
            if (j + 1 < item.size() && isAsciiDigit(item.at(j + 1)))
                return {};
            i = j + 1;
            continue;
        }
        const WordsBefore words = wordsBefore(item, i);
        if (words.count >= 1 && isOneOf(words.last, {QLatin1StringView("last"), QLatin1StringView("first"),
                                                     QLatin1StringView("odd"), QLatin1StringView("even")}))
            return {};
        Swim swim = swimAfter(item, *first, j);
        if (!swim.countFirst) {
            if (swim.yards < 1 || words.count > 2)
                return {};
            if (words.count >= 1 && isOneOf(words.last, {QLatin1StringView("on"), QLatin1StringView("at"),
                                                         QLatin1StringView("under"), QLatin1StringView("every")}))
                return {};
            if (j + 1 < item.size() && item.at(j) == u'-' && isAsciiDigit(item.at(j + 1)))
                return {};
        }
        swim.yards = saturatingAdd(swim.yards, listedSwimsYards(item, swim.end));
        return swim;
    }
    return {};
}

// Where the part of a line that counts ends: what follows a dash, "as",
// "by" or an opening bracket only tells how the swims before it are done
// ("16x75 as 4x (…)", "400 swim — every 3rd length back").
qsizetype headEnd(QStringView s, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\u2014' || c == u'\u2013' || c == u'(' || c == u'[')
            return i;
        if (i > from && isBlankUnit(s.at(i - 1)) && (wordAt(s, i, QLatin1StringView("as"))
                                                     || wordAt(s, i, QLatin1StringView("by"))))
            return i;
    }
    return s.size();
}

// Where the item separator at `i` ends; `i` itself when there is none
// there. "+", "/", ";", a comma that groups no digits ("3,200"), and the
// word "then".
qsizetype separatorEnd(QStringView s, qsizetype i)
{
    const QChar c = s.at(i);
    if (c == u'+' || c == u'/' || c == u';')
        return i + 1;
    if (c == u',') {
        const bool digitBefore = i > 0 && isAsciiDigit(s.at(i - 1));
        const bool groupAfter = isDigitGroup(s, i + 1);
        return digitBefore && groupAfter ? i : i + 1;
    }
    if (i > 0 && !s.at(i - 1).isLetterOrNumber() && wordAt(s, i, QLatin1StringView("then")))
        return i + 4;
    return i;
}

// The sum over the items of `s` between separators. The single swims right
// after a counted set that make up exactly one of its repetitions ("10x50
// on 1:00, 25 fast / 25 easy") tell how each is swum and add nothing.
qint64 itemsYards(QStringView s)
{
    std::vector<Swim> items;
    qsizetype begin = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        qsizetype next = i;
        if (i < s.size()) {
            next = separatorEnd(s, i);
            if (next == i)
                continue;
        }
        items.push_back(itemYards(s.mid(begin, i - begin)));
        if (i == s.size())
            break;
        begin = next;
        i = next - 1;
    }
    qint64 total = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        total = saturatingAdd(total, items[k].yards);
        const qint64 each = items[k].eachDistance;
        if (each < 1)
            continue;
        // The shortest run of two or more single swims adding up to one
        // repetition.
        qint64 sum = 0;
        size_t run = k + 1;
        while (run < items.size() && items[run].eachDistance == 0 && items[run].yards >= 1 && sum < each)
            sum = saturatingAdd(sum, items[run++].yards);
        if (sum == each && run - k - 1 >= 2)
            k = run - 1;
    }
    return total;
}

// What a bracket opened at `open` holds, up to its closing bracket or the
// end of the line.
QStringView bracketed(QStringView s, qsizetype open)
{
    qsizetype close = s.indexOf(u')', open + 1);
    if (close < 0)
        close = s.size();
    return s.mid(open + 1, close - open - 1);
}

// Where a head ends at a colon: "4x50 back: 25 drill / 25 swim" tells
// how each 50 is done, while "Set 1: 8x100" and "Main: 8x100" only name
// what follows. The size of `s` when no colon ends it.
qsizetype colonEnd(QStringView s, qsizetype end)
{
    for (qsizetype i = 0; i + 1 < end; ++i) {
        if (s.at(i) == u':' && isBlankUnit(s.at(i + 1)) && i > 0 && !isAsciiDigit(s.at(i - 1))
            && itemsYards(s.left(i)) >= 1)
            return i;
    }
    return end;
}

LineYards lineYards(QStringView line, int depth);

// A line without rounds: its head's items. A head of no yards is followed
// into what comes after its dash or bracket ("Off the blocks — 4x25",
// "4 swim / 3 pull (400 / 300)").
qint64 setLineYards(QStringView s, int depth)
{
    const qsizetype end = colonEnd(s, headEnd(s, 0));
    const qint64 head = itemsYards(s.left(end));
    if (head >= 1 || end >= s.size() || depth >= kMaxBlockDepth)
        return head;
    // Past the dash, the bracket or the word "as" / "by".
    qsizetype next = end;
    while (next < s.size() && s.at(next).isLetter())
        ++next;
    if (next == end)
        ++next;
    const QStringView rest = trimmedLine(s.mid(next));
    return rest.isEmpty() ? 0 : lineYards(rest, depth + 1).yards;
}

// "5 rounds of:", "2 rounds of 3x125", "3x (4x50, 4x25)", "4x:": the
// rounds and where what they repeat begins; none for any other line.
std::optional<std::pair<qint64, qsizetype>> roundsPrefix(QStringView s)
{
    qsizetype i = 0;
    const auto rounds = readNumber(s, i);
    if (!rounds)
        return std::nullopt;
    i = skipBlanks(s, i);
    // Sets of a set repeat it as rounds do ("3 sets of 4x100").
    qsizetype word = 0;
    for (QLatin1StringView w : {QLatin1StringView("rounds"), QLatin1StringView("round"), QLatin1StringView("sets"),
                                QLatin1StringView("set")}) {
        if (wordAt(s, i, w)) {
            word = w.size();
            break;
        }
    }
    if (word > 0) {
        i += word;
        i = skipBlanks(s, i);
        if (wordAt(s, i, QLatin1StringView("of")))
            i = skipBlanks(s, i + 2);
        if (i < s.size() && s.at(i) == u':')
            i = skipBlanks(s, i + 1);
        return std::pair{*rounds, i};
    }
    if (i < s.size() && isTimesSign(s.at(i))) {
        const qsizetype k = skipBlanks(s, i + 1);
        if (k == s.size() || s.at(k) == u'(' || s.at(k) == u':')
            return std::pair{*rounds, k < s.size() && s.at(k) == u':' ? skipBlanks(s, k + 1) : k};
    }
    return std::nullopt;
}

// Where the text after a label such as "Set 1:", "Then:" or "Main set:"
// begins; 0 when the line starts with none. A label is at most three words
// and counts nothing itself.
qsizetype labelEnd(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 1 || colon + 1 >= line.size() || !isBlankUnit(line.at(colon + 1)))
        return 0;
    const QStringView label = line.left(colon);
    if (wordsBefore(label, label.size()).count > 3 || itemsYards(label) >= 1)
        return 0;
    for (QChar c : label) {
        if (!c.isLetterOrNumber() && !isBlankUnit(c) && c != u'-' && c != u'/')
            return 0;
    }
    return colon + 1;
}

LineYards lineYards(QStringView line, int depth)
{
    // Headings, notes and bullets ("— Main Set (3000 yd) —", "• easy") and
    // the stated total are no swims.
    const QChar first = line.at(0);
    if (first == u'\u2014' || first == u'\u2013' || first == u'\u2022' || first == u'#')
        return {};
    // The program's own head lines: the total and "Focus: Stroke / 200s ·
    // Level: …".
    if (line.startsWith(u"total", Qt::CaseInsensitive) || line.startsWith(u"Focus: "))
        return {};
    if (depth < kMaxBlockDepth) {
        if (const qsizetype label = labelEnd(line); label > 0)
            return lineYards(trimmedLine(line.mid(label)), depth + 1);
    }
    if (const auto prefix = roundsPrefix(line)) {
        const auto [rounds, at] = *prefix;
        const QStringView rest = line.mid(at);
        if (rest.isEmpty())
            return {0, rounds};
        const qint64 each =
            rest.startsWith(u'(') ? itemsYards(bracketed(rest, 0)) : setLineYards(rest, depth + 1);
        return {saturatingMultiply(rounds, each), 0};
    }
    return {setLineYards(line, depth), 0};
}
} // namespace
} // namespace practice_yards

std::optional<qint64> statedPracticeYards(const QString& text)
{
    const QStringView all(text);
    qsizetype begin = 0;
    while (begin <= all.size()) {
        qsizetype end = all.indexOf(u'\n', begin);
        if (end < 0)
            end = all.size();
        const QStringView line = practice_yards::trimmedLine(all.mid(begin, end - begin));
        if (line.startsWith(u"total", Qt::CaseInsensitive)) {
            QStringView rest = line.mid(5);
            qsizetype i = 0;
            while (i < rest.size() && (rest.at(i) == u':' || rest.at(i) == u' ' || rest.at(i) == u'\t'))
                ++i;
            qsizetype digitsEnd = i;
            const auto yards = practice_yards::readNumber(rest, digitsEnd);
            // "Total: 3200 yards" states it; "Totally easy", a bare "Total:"
            // and a count such as "Total 4 rounds" state nothing.
            if (i > 0 && yards && *yards >= 25)
                return yards;
        }
        begin = end + 1;
    }
    return std::nullopt;
}

qint64 countedPracticeYards(const QString& text)
{
    using practice_yards::BlockLevel;
    const QStringView all(text);
    // The open "N rounds of:" blocks, innermost last; the product of their
    // rounds multiplies every line indented under them.
    BlockLevel blocks[practice_yards::kMaxBlockDepth];
    int depth = 0;
    qint64 total = 0;
    qsizetype begin = 0;
    while (begin <= all.size()) {
        qsizetype end = all.indexOf(u'\n', begin);
        if (end < 0)
            end = all.size();
        QStringView raw = all.mid(begin, end - begin);
        begin = end + 1;
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const qsizetype indent = practice_yards::indentation(raw);
        const QStringView line = practice_yards::trimmedLine(raw);
        if (line.isEmpty()) {
            depth = 0; // a blank line closes every block
            continue;
        }
        while (depth > 0 && indent <= blocks[depth - 1].indent)
            --depth;
        qint64 multiplier = 1;
        for (int k = 0; k < depth; ++k)
            multiplier = saturatingMultiply(multiplier, blocks[k].rounds);
        const practice_yards::LineYards counted = practice_yards::lineYards(line, 0);
        total = saturatingAdd(total, saturatingMultiply(multiplier, counted.yards));
        if (counted.opensBlock >= 1 && depth < practice_yards::kMaxBlockDepth)
            blocks[depth++] = {indent, counted.opensBlock};
    }
    return total;
}

qint64 practiceTextYards(const QString& text)
{
    if (const auto stated = statedPracticeYards(text))
        return *stated;
    return countedPracticeYards(text);
}

PracticeYardsSource practiceYardsSource(const QString& text)
{
    if (statedPracticeYards(text))
        return PracticeYardsSource::totalLine;
    return countedPracticeYards(text) >= 1 ? PracticeYardsSource::countedSets : PracticeYardsSource::none;
}

QString practiceYardsSourceText(PracticeYardsSource source)
{
    switch (source) {
    case PracticeYardsSource::totalLine: return QStringLiteral("yardage from Total line");
    case PracticeYardsSource::countedSets: return QStringLiteral("counted from the sets");
    case PracticeYardsSource::none: break;
    }
    return {};
}

qint64 displayYards(const PracticeCalendarEntry& entry)
{
    const qint64 text = practiceTextYards(entry.body);
    if (text >= 1)
        return text;
    // A negative total from a damaged file counts nothing rather than
    // lowering a sum.
    return entry.structuredPractice ? std::max<qint64>(entry.structuredPractice->totalYards, 0) : 0;
}

} // namespace qvl
