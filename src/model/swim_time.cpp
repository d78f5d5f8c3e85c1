#include "model/swim_time.h"

#include "model/localization.h"
#include "platform/user_defaults.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

namespace qvl {

namespace {

const QString kDecimalSeparatorKey = QStringLiteral("timeDecimalSeparator");
const QString kDSVFilesUsedKey = QStringLiteral("dsvFilesUsed");

// ---------------------------------------------------------------------------
// Reading numbers.

// A plain decimal numeral in the C locale: optional sign, digits with an
// optional point, optional exponent; nothing else (no "nan", "inf", hex or
// blanks). None when the text is not one or its value overflows.
// A sign, digits with at most one point (at least one digit on some side of
// it) and an exponent of at least one digit; ASCII only. Read by hand: a
// regular expression took most of the time of reading a table of thousands
// of times.
bool isPlainDecimalText(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - from;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype whole = digits();
    if (i < n && text[i] == u'.') {
        ++i;
        if (digits() == 0 && whole == 0)
            return false;
    } else if (whole == 0) {
        return false;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

std::optional<double> plainDecimal(const QString& text)
{
    if (!isPlainDecimalText(text))
        return std::nullopt;
    QByteArray ascii = text.toLatin1();
    // from_chars takes no leading plus.
    if (ascii.startsWith('+'))
        ascii.remove(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.constData() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ASCII digits only (no sign), within 64 bits.
std::optional<qint64> asciiInteger(const std::u32string& digits)
{
    if (digits.empty())
        return std::nullopt;
    qint64 value = 0;
    for (char32_t c : digits) {
        if (c < U'0' || c > U'9')
            return std::nullopt;
        const qint64 digit = qint64(c - U'0');
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

char32_t lastCodePoint(const QString& text, qsizetype* width)
{
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    }
    *width = 1;
    return text[n - 1].unicode();
}

// Packed digits read from the right: hundredths, seconds, minutes, then all
// the rest as hours. A group that is not a plain ASCII integer counts as 0.
double packedDigitsSeconds(const std::u32string& numerals)
{
    auto group = [&](size_t fromRight, size_t length) -> double {
        const size_t n = numerals.size();
        if (fromRight >= n)
            return 0;
        const size_t end = n - fromRight;
        const size_t begin = length == 0 || end < length ? 0 : end - length;
        return double(asciiInteger(numerals.substr(begin, end - begin)).value_or(0));
    };
    const double hundredths = group(0, 2);
    const double seconds = group(2, 2);
    const double minutes = group(4, 2);
    const double hours = group(6, 0);
    return hundredths / 100 + (hours * 3600 + minutes * 60 + seconds);
}

std::u32string codePoints(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// The value of a readable time text: 0 is "no time"; anything else must be a
// time that can be stored.
std::optional<double> acceptedTime(double seconds)
{
    if (seconds == 0)
        return 0.0;
    if (!isValidSwimTime(seconds))
        return std::nullopt;
    return seconds;
}

// ---------------------------------------------------------------------------
// The decimal-mark decision, cached for the process.

enum class Decision : quint8 { undecided, point, comma };

struct DecisionCache {
    std::mutex mutex;
    Decision decision = Decision::undecided;
    quint64 generation = 0;
};

DecisionCache& decisionCache()
{
    static DecisionCache cache;
    return cache;
}

void invalidateDecision()
{
    DecisionCache& cache = decisionCache();
    std::lock_guard lock(cache.mutex);
    cache.decision = Decision::undecided;
    ++cache.generation;
}

// The user-defaults instance the observer listens to. The shared instance can
// be replaced (tests point it at a file of their own); its destruction drops
// the decision, and the next undecided read listens to the new one.
std::atomic<UserDefaults*> g_observedDefaults{nullptr};

std::mutex& registrationMutex()
{
    static std::mutex mutex;
    return mutex;
}

void ensureObserver()
{
    UserDefaults* defaults = &UserDefaults::standard();
    std::lock_guard lock(registrationMutex());
    if (g_observedDefaults.load() == defaults)
        return;
    // Direct connections: the cache is dropped on the thread that wrote, at
    // once, and the slot touches nothing but the cache under its lock.
    QObject::connect(defaults, &UserDefaults::changed, defaults, [](const QString&) { invalidateDecision(); },
                     Qt::DirectConnection);
    QObject::connect(
        defaults, &QObject::destroyed, defaults,
        [defaults]() {
            UserDefaults* expected = defaults;
            g_observedDefaults.compare_exchange_strong(expected, nullptr);
            invalidateDecision();
        },
        Qt::DirectConnection);
    g_observedDefaults.store(defaults);
}

// The application's own first preferred localization: the language the
// interface is shown in, chosen among the string tables that ship (English
// while no other does), not the system's first language.
std::optional<QString> interfaceLocalization()
{
    return sharedLocalizer().localization();
}

} // namespace

// ---------------------------------------------------------------------------

bool isValidSwimTime(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 && seconds < 1'000'000;
}

double roundedToHundredths(double seconds)
{
    // std::round rounds halves away from zero.
    return std::round(seconds * 100) / 100;
}

QString formatSwimTime(double seconds, bool blankWhenNone)
{
    const QString none = blankWhenNone ? QString() : QStringLiteral("NT");
    if (!(seconds > 0) || !std::isfinite(seconds))
        return none;
    const double rounded = std::round(seconds * 100);
    // Beyond what 64-bit hundredths can count (about 2.9 billion years).
    if (rounded >= 9.0e18)
        return none;
    const qint64 h = qint64(rounded);
    if (h < 6000)
        return QString::asprintf("%lld.%02lld", h / 100, h % 100);
    if (h < 360000)
        return QString::asprintf("%lld:%02lld.%02lld", h / 6000, (h % 6000) / 100, h % 100);
    return QString::asprintf("%lld:%02lld:%02lld.%02lld", h / 360000, (h / 6000) % 60, (h % 6000) / 100, h % 100);
}

QString displaySwimTime(double seconds, bool blankWhenNone)
{
    QString text = formatSwimTime(seconds, blankWhenNone);
    if (usesDecimalComma())
        text.replace(u'.', u',');
    return text;
}

std::optional<double> parseSwimTime(const QString& input)
{
    QString text = input.trimmed().toUpper();
    text.remove(u'\'');

    static const QStringList noTime{QString(), QStringLiteral("NT"), QStringLiteral("NS"), QStringLiteral("DQ"),
                                    QStringLiteral("SCR"), QStringLiteral("DNF")};
    if (text.isEmpty() || noTime.contains(text))
        return 0.0;

    // Course letters and flags after the time fall away.
    while (!text.isEmpty()) {
        qsizetype width = 1;
        const char32_t last = lastCodePoint(text, &width);
        if (!QChar::isLetter(last) && last != U'*' && last != U'%' && last != U'#')
            break;
        text.chop(width);
    }
    if (text.startsWith(u'X') || text.startsWith(u'*') || text.startsWith(u'%'))
        text.remove(0, 1);

    // A decimal comma: at most two digits after it, and no point anywhere.
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        const QString fraction = text.mid(comma + 1);
        if (text.contains(u'.') || fraction.isEmpty() || fraction.size() > 2)
            return std::nullopt;
        for (const QChar c : fraction) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        text[comma] = u'.';
    }

    if (text.contains(u':')) {
        const QStringList pieces = text.split(u':', Qt::SkipEmptyParts);
        if (pieces.size() != 2 && pieces.size() != 3)
            return std::nullopt;
        double total = 0;
        for (const QString& piece : pieces) {
            const auto value = plainDecimal(piece);
            if (!value)
                return std::nullopt;
            total = total * 60 + *value;
        }
        return acceptedTime(total);
    }

    if (!text.contains(u'.')) {
        const std::u32string numerals = codePoints(text);
        bool allNumerals = true;
        for (char32_t c : numerals)
            allNumerals = allNumerals && QChar::isNumber(c);
        if (allNumerals)
            return acceptedTime(packedDigitsSeconds(numerals));
    }

    const auto value = plainDecimal(text);
    if (!value)
        return std::nullopt;
    return acceptedTime(*value);
}

namespace swim_time {
namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A time written to the hundredths or tenths, as files write one before its
// course letter: digits, up to two ":" pieces, then a decimal mark and one
// or two digits.
bool isCompleteTime(QStringView text)
{
    const qsizetype mark = std::max(text.lastIndexOf(u'.'), text.lastIndexOf(u','));
    if (mark <= 0)
        return false;
    const QStringView fraction = text.mid(mark + 1);
    if (fraction.isEmpty() || fraction.size() > 2 || !std::all_of(fraction.begin(), fraction.end(), isAsciiDigit))
        return false;
    return isAsciiDigit(text[mark - 1]);
}

std::optional<Course> courseOfLetter(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case u'Y':
        return Course::scy;
    case u'S':
        return Course::scm;
    case u'L':
        return Course::lcm;
    default:
        return std::nullopt;
    }
}

} // namespace
} // namespace swim_time

std::optional<double> parseTypedSwimTime(const QString& input, std::optional<Course>* course)
{
    if (course)
        course->reset();
    QString text = input.trimmed();
    static const QStringList noTime{QStringLiteral("NT"), QStringLiteral("NS"), QStringLiteral("DQ"),
                                    QStringLiteral("SCR"), QStringLiteral("DNF")};
    if (text.isEmpty() || noTime.contains(text.toUpper()))
        return 0.0;

    std::optional<Course> letter;
    if (course && text.size() >= 2) {
        const std::optional<Course> named = swim_time::courseOfLetter(text.back());
        const QString time = text.chopped(1).trimmed();
        if (named && swim_time::isCompleteTime(time)) {
            letter = named;
            text = time;
        }
    }
    // Nothing but the digits and marks of a time: any letter left is a typo.
    for (const QChar c : std::as_const(text)) {
        if (!swim_time::isAsciiDigit(c) && c != u':' && c != u'.' && c != u',')
            return std::nullopt;
    }
    const std::optional<double> seconds = parseSwimTime(text);
    if (seconds && course)
        *course = letter;
    return seconds;
}

bool decimalCommaRule(const QString& setting, const std::optional<QString>& localization, bool dsvFilesUsed)
{
    if (setting == QLatin1String("comma"))
        return true;
    if (setting == QLatin1String("point"))
        return false;
    return localization.value_or(QString()).toLower().startsWith(QLatin1String("de")) || dsvFilesUsed;
}

bool usesDecimalComma()
{
    DecisionCache& cache = decisionCache();
    quint64 generation = 0;
    {
        std::lock_guard lock(cache.mutex);
        if (cache.decision != Decision::undecided)
            return cache.decision == Decision::comma;
        generation = cache.generation;
    }
    ensureObserver();

    const UserDefaults& defaults = UserDefaults::standard();
    const QString setting = defaults.stringValue(kDecimalSeparatorKey, QStringLiteral("auto"));
    const bool dsvFilesUsed = defaults.boolValue(kDSVFilesUsedKey, false);
    const bool comma = decimalCommaRule(setting, interfaceLocalization(), dsvFilesUsed);

    // A decision made while the defaults changed is returned but not kept.
    std::lock_guard lock(cache.mutex);
    if (cache.generation == generation)
        cache.decision = comma ? Decision::comma : Decision::point;
    return comma;
}

QString DecimalCommaSwitch::notice()
{
    return localized(QStringLiteral("Times now show decimal commas because DSV files were used \u2014 "
                                    "Preferences \u25B8 Time format"));
}

QString DecimalCommaSwitch::withNotice(const QString& detail)
{
    QString text = detail.trimmed();
    if (!text.isEmpty() && !text.endsWith(u'.') && !text.endsWith(u'!') && !text.endsWith(u'?'))
        text += QLatin1Char('.');
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    return text + notice();
}

void noteDSVFilesUsed()
{
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.boolValue(kDSVFilesUsedKey, false))
        defaults.setValue(kDSVFilesUsedKey, true);
    invalidateDecision();
}

// ---------------------------------------------------------------------------
// Splits.

std::vector<double> normalizedSplits(const std::vector<double>& splits, std::optional<int> count, double finalTime)
{
    std::vector<double> out;
    out.reserve(splits.size() + 1);
    for (double s : splits)
        out.push_back(isValidSwimTime(s) ? s : 0);

    const bool finalValid = isValidSwimTime(finalTime);
    if (count && *count >= 1 && size_t(*count) >= out.size()) {
        out.resize(size_t(*count), 0);
        if (finalValid)
            out.back() = finalTime;
        return out;
    }
    if (!finalValid || out.empty())
        return out;

    const double n = double(out.size());
    const double last = out.back();
    const double margin = std::max(finalTime / (2 * (n + 1)), 0.005);
    // A final time well beyond the last split is the finish after it;
    // otherwise the last split is taken to be the finish.
    if (isValidSwimTime(last) && finalTime - last > margin)
        out.push_back(finalTime);
    else
        out.back() = finalTime;
    return out;
}

bool hasRecordedSplits(const std::vector<double>& splits, double finalTime)
{
    const std::vector<double> normalized = normalizedSplits(splits, std::nullopt, finalTime);
    size_t considered = normalized.size();
    if (isValidSwimTime(finalTime) && considered > 0)
        --considered;
    for (size_t i = 0; i < considered; ++i) {
        if (isValidSwimTime(normalized[i]))
            return true;
    }
    return false;
}

std::vector<std::optional<double>> lapTimes(const std::vector<double>& splits, int count, double finalTime)
{
    if (count < 1)
        return {};
    const size_t points = size_t(count);
    std::vector<std::optional<double>> point(points);
    const size_t n = splits.size();
    if (n > 0 && n % points == 0) {
        const size_t step = n / points;
        for (size_t i = 1; i <= points; ++i) {
            const double s = splits[i * step - 1];
            if (isValidSwimTime(s))
                point[i - 1] = s;
        }
    }
    if (isValidSwimTime(finalTime))
        point.back() = finalTime;

    std::vector<std::optional<double>> laps(points);
    laps[0] = point[0];
    for (size_t i = 1; i < points; ++i) {
        if (point[i] && point[i - 1] && *point[i - 1] < *point[i])
            laps[i] = *point[i] - *point[i - 1];
    }
    return laps;
}

std::vector<double> denseSplitArray(const std::vector<std::pair<int, double>>& pairs)
{
    int largest = -1;
    for (const auto& [index, time] : pairs) {
        if (index >= 0 && index <= 999)
            largest = std::max(largest, index);
    }
    if (largest < 0)
        return {};
    std::vector<double> out(size_t(largest) + 1, 0.0);
    for (const auto& [index, time] : pairs) {
        if (index >= 0 && index <= 999 && isValidSwimTime(time))
            out[size_t(index)] = time;
    }
    return out;
}

qint64 gcd(qint64 a, qint64 b)
{
    // Magnitudes as unsigned values, so that INT64_MIN has one.
    quint64 x = a < 0 ? quint64(0) - quint64(a) : quint64(a);
    quint64 y = b < 0 ? quint64(0) - quint64(b) : quint64(b);
    while (y != 0) {
        const quint64 r = x % y;
        x = y;
        y = r;
    }
    return x > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(x);
}

std::vector<double> splitsFromDistanceTimes(const std::vector<std::pair<qint64, double>>& pairs)
{
    if (pairs.empty())
        return {};
    const bool placeable = std::all_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first >= 1; });
    if (!placeable) {
        std::vector<double> out;
        out.reserve(pairs.size());
        for (const auto& [distance, time] : pairs)
            out.push_back(isValidSwimTime(time) ? time : 0);
        return out;
    }
    qint64 g = 0;
    for (const auto& [distance, time] : pairs)
        g = gcd(g, distance);
    g = std::max<qint64>(g, 1);
    std::vector<std::pair<int, double>> placed;
    placed.reserve(pairs.size());
    for (const auto& [distance, time] : pairs) {
        const qint64 index = distance / g - 1;
        // Only indexes the dense list can hold are narrowed to int.
        if (index < 1000)
            placed.emplace_back(int(index), time);
    }
    return denseSplitArray(placed);
}

std::vector<double> trimmedSplits(const std::vector<double>& splits)
{
    std::vector<double> out;
    out.reserve(splits.size());
    for (double s : splits)
        out.push_back(isValidSwimTime(s) ? s : 0);
    while (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

std::vector<double> roundedSplits(const std::vector<double>& splits)
{
    std::vector<double> out;
    out.reserve(splits.size());
    for (size_t i = 0; i < splits.size(); ++i) {
        const double s = splits[i];
        if (i == 0) {
            out.push_back(isValidSwimTime(s) ? roundedToHundredths(s) : 0);
            continue;
        }
        const double before = splits[i - 1];
        if (isValidSwimTime(s) && isValidSwimTime(before) && before < s)
            out.push_back(roundedToHundredths(s - before));
        else
            out.push_back(0);
    }
    return out;
}

} // namespace qvl
