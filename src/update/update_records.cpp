/*
 * Turns version texts into numbers that can be ordered, words the running copy's version for
 * display, and reduces a version to a piece of a file name. One helper reads digits and reports
 * failure as none. Its two callers treat that differently: versionComponents turns it into 0 so a
 * comparison can go on, while leadingInteger passes it on, so an unreadable build stays distinct
 * from build 0.
 */
#include "update/update_records.h"

#include "model/text_fields.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace qvl {

UpdateFailure::UpdateFailure(const QString& message) : Error(QStringLiteral("Software Update"), message) {}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The leading run of ASCII digits as a number; none without digits or on
// overflow.
std::optional<qint64> leadingDigits(QStringView text)
{
    qint64 value = 0;
    qsizetype count = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            break;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, because signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits (it gives the 64-bit maximum) and an 8 returns none.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    return value;
}

} // namespace

namespace UpdateVersions {

std::vector<qint64> versionComponents(const QString& text)
{
    std::vector<qint64> out;
    for (const QString& piece : text.split(u'.', Qt::SkipEmptyParts))
        out.push_back(leadingDigits(trimmedSpacesAndTabs(piece)).value_or(0));
    return out;
}

std::optional<qint64> leadingInteger(const QString& text)
{
    return leadingDigits(trimmedSpacesAndTabs(text));
}

// Compares numbers, not text: {2, 10} is newer than {2, 9}, and {2, 4} equals {2, 4, 0}.
int compareComponents(const std::vector<qint64>& a, const std::vector<qint64>& b)
{
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QString runningShortVersion(const RunningApp& app)
{
    return app.shortVersion.value_or(QStringLiteral("0"));
}

QString runningVersionText(const RunningApp& app)
{
    return app.shortVersion.value_or(QStringLiteral("1.0")) + QStringLiteral(" (build ")
        + app.bundleVersion.value_or(QStringLiteral("1")) + u')';
}

std::optional<qint64> runningBuild(const RunningApp& app)
{
    return leadingInteger(app.bundleVersion.value_or(QString()));
}

} // namespace UpdateVersions

QString fileNameSafe(const QString& text)
{
    static const QString allowed =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_");
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The cap counts grapheme clusters and applies before the trimming below, so the result can be
    // shorter than 32.
    while (characters.size() < 32) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0 || next <= start)
            break;
        const QString cluster = text.mid(start, next - start);
        characters.append(cluster.size() == 1 && allowed.contains(cluster[0]) ? cluster : QStringLiteral("-"));
        start = next;
    }
    QString out = characters.join(QString());
    // Trimming comes after the replacement so that dashes standing for dropped characters go too:
    // "(2.4 beta)" becomes "-2.4-beta-" and then "2.4-beta".
    qsizetype from = 0;
    qsizetype to = out.size();
    auto trimmed = [](QChar c) { return c == u'.' || c == u'-'; };
    while (from < to && trimmed(out[from]))
        ++from;
    while (to > from && trimmed(out[to - 1]))
        --to;
    out = out.mid(from, to - from);
    return out.isEmpty() ? QStringLiteral("update") : out;
}

} // namespace qvl
