/*
 * Turns the page layout choices into text for the user, into JSON and back, and into CSS. toJson
 * and fromJson must agree on the key names, because a key that fromJson does not find quietly
 * falls back to its default. styleSheet builds its rules from the text size, the row shading and
 * the column count alone; the other choices do not affect it.
 */
#include "reports/settings/report_page_options.h"

#include <QJsonObject>

#include <algorithm>
#include <charconv>

namespace qvl {

// These words are for display only; toJson stores rawValue instead, so wording can change here
// without affecting saved settings. A value outside the enumerators gives a null string.
QString displayName(ReportOrientation orientation)
{
    switch (orientation) {
    case ReportOrientation::automatic: return QStringLiteral("Automatic");
    case ReportOrientation::portrait: return QStringLiteral("Portrait");
    case ReportOrientation::landscape: return QStringLiteral("Landscape");
    }
    return {};
}

QString displayName(ReportTextSize size)
{
    switch (size) {
    case ReportTextSize::small: return QStringLiteral("Small");
    case ReportTextSize::normal: return QStringLiteral("Normal");
    case ReportTextSize::large: return QStringLiteral("Large");
    case ReportTextSize::extraLarge: return QStringLiteral("Extra large");
    }
    return {};
}

// styleSheet multiplies each of its pixel sizes by this, so 20 becomes 17.4 for small and 27.2 for
// extraLarge.
double scale(ReportTextSize size)
{
    switch (size) {
    case ReportTextSize::small: return 0.87;
    case ReportTextSize::normal: return 1.0;
    case ReportTextSize::large: return 1.18;
    case ReportTextSize::extraLarge: return 1.36;
    }
    // Reached only by a value outside the enumerators, which then leaves sizes unscaled.
    return 1.0;
}

// Writes all the keys, defaults included. The column count goes out as held, so 7 in memory is
// stored as 7 and comes back from fromJson as 3.
QJsonValue ReportPageOptions::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("orientation"), rawValue(orientation));
    o.insert(QStringLiteral("textSize"), rawValue(textSize));
    o.insert(QStringLiteral("columns"), columns);
    o.insert(QStringLiteral("showHeaderBand"), showHeaderBand);
    o.insert(QStringLiteral("showTeamLine"), showTeamLine);
    o.insert(QStringLiteral("showSubtitle"), showSubtitle);
    o.insert(QStringLiteral("showPrintDate"), showPrintDate);
    o.insert(QStringLiteral("showFooter"), showFooter);
    o.insert(QStringLiteral("shadedRows"), shadedRows);
    o.insert(QStringLiteral("showLogo"), showLogo);
    return o;
}

namespace {

// Gives the fallback both for a value that is not a string and for a string that names no case of
// E.
template <typename E>
E enumOr(const QJsonObject& o, const char* key, E fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return fallback;
    return enumFromRaw<E>(v.toString()).value_or(fallback);
}

// Takes only a real JSON boolean: the number 1 or the string "true" gives the fallback.
bool boolOr(const QJsonObject& o, const char* key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

// A JSON number that is a whole number within the 64-bit range.
std::optional<qint64> wholeNumber(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range test must come first, because casting a double outside the 64-bit range is
    // undefined; 9.2e18 lies just below the limit of about 9.223e18. Written as a negated "inside"
    // test, it also rejects NaN. The cast back then finds fractions: 2.5 becomes 2, which differs,
    // so there is no value.
    if (!(d >= -9.2e18 && d <= 9.2e18) || d != static_cast<double>(static_cast<qint64>(d)))
        return std::nullopt;
    return static_cast<qint64>(d);
}

// x written with one decimal and a point, rounded correctly whatever the
// process locale.
QString px(double x)
{
    char buffer[64];
    // to_chars writes no terminating zero, so the length is taken from the end pointer it returns.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, result.ptr - buffer) + QStringLiteral("px");
}

} // namespace

ReportPageOptions ReportPageOptions::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        throw JsonReadError(QStringLiteral("Page options are not an object."));
    const QJsonObject o = value.toObject();
    ReportPageOptions p;
    p.orientation = enumOr(o, "orientation", p.orientation);
    p.textSize = enumOr(o, "textSize", p.textSize);
    // Numbers out of range are pulled in (0 gives 1, 7 gives 3), while 2.5 or a string is ignored
    // and leaves 1.
    if (const auto n = wholeNumber(o.value(QStringLiteral("columns"))))
        p.columns = std::clamp<qint64>(*n, 1, 3);
    // These fallbacks repeat the member defaults in the header, so a changed default must be
    // changed in both places.
    p.showHeaderBand = boolOr(o, "showHeaderBand", true);
    p.showTeamLine = boolOr(o, "showTeamLine", true);
    p.showSubtitle = boolOr(o, "showSubtitle", true);
    p.showPrintDate = boolOr(o, "showPrintDate", true);
    p.showFooter = boolOr(o, "showFooter", true);
    p.shadedRows = boolOr(o, "shadedRows", true);
    p.showLogo = boolOr(o, "showLogo", false);
    return p;
}

// Rules are appended in a fixed order, and several selectors occur twice. The later h1.plain and
// .plainsub rules set no font size, so the scaled sizes from the first block still hold.
QString ReportPageOptions::styleSheet() const
{
    QString css;
    // At normal size no font rules are written, and the base style sheet's sizes stand.
    if (textSize != ReportTextSize::normal) {
        const double s = scale(textSize);
        // Scales first and rounds afterwards: 11.5 at large is 13.57, written as 13.6px.
        const auto f = [s](double x) { return px(x * s); };
        css += QStringLiteral("body { font-size:") + f(11.5) + QStringLiteral("; }");
        css += QStringLiteral("header h1, h1.plain { font-size:") + f(20) + QStringLiteral("; }");
        css += QStringLiteral("header .team, header .sub, .plainsub { font-size:") + f(12) + QStringLiteral("; }");
        css += QStringLiteral("h2 { font-size:") + f(14) + QStringLiteral("; } h3 { font-size:") + f(12.5)
            + QStringLiteral("; }");
        css += QStringLiteral("table.grid th { font-size:") + f(10.5) + QStringLiteral("; }");
        css += QStringLiteral("table.grid.compact td, table.grid.compact th { font-size:") + f(10.5)
            + QStringLiteral("; }");
        css += QStringLiteral("p.note, footer { font-size:") + f(10.5) + QStringLiteral("; } .label { font-size:")
            + f(11) + QStringLiteral("; }");
    }
    if (!shadedRows)
        css += QStringLiteral("table.grid tbody tr:nth-child(even) td { background:none; }");
    // A count of 1, 0 or less adds no column rules. The explicit qint64 on min is needed because
    // columns and the literal 3 differ in type.
    if (columns >= 2) {
        css += QStringLiteral(".mcols { column-count:") + QString::number(std::min<qint64>(columns, 3))
            + QStringLiteral("; column-gap:18px; }");
        // Keeps a heading from being left at the foot of a column or page, away from what follows
        // it.
        css += QStringLiteral(".mcols h2, .mcols h3 { break-after:avoid; page-break-after:avoid; }");
        css += QStringLiteral(".mcols table.grid { width:100%; }");
    }
    // Written whether or not showLogo is set; without a matching img element the rules do nothing.
    css += QStringLiteral(
        "header img.logo { float:left; height:44px; max-width:120px; object-fit:contain; margin:0 12px 0 0; "
        "background:#fff; border-radius:4px; padding:2px; }");
    css += QStringLiteral("img.logo.plain { float:right; height:44px; max-width:120px; object-fit:contain; }");
    // overflow:hidden makes .plainhead enclose a floated child, so its bottom border is drawn
    // below a logo placed inside it.
    css += QStringLiteral(
        "h1.plain { margin:0 0 2px; color:var(--ink); } .plainteam { color:var(--muted); text-transform:uppercase; "
        "letter-spacing:.04em; font-size:11px; } .plainsub { color:var(--muted); margin-bottom:10px; } .plainhead { "
        "border-bottom:2px solid var(--accent); padding-bottom:6px; margin-bottom:12px; overflow:hidden; }");
    return css;
}

} // namespace qvl
