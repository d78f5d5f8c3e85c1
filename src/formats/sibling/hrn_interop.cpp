/*
 * Maps the phone app's free texts to strokes, genders, courses, event shapes and record
 * categories, and maps some of those values back to text. Strokes are found by searching for parts
 * of words, while genders, courses and categories are mostly compared whole. eventShape puts an
 * event together from its stored fields first and turns to parseEventName when they do not
 * suffice; both rely on strokeCode. The two record-category functions read one table in opposite
 * directions. Nothing is kept between calls apart from constants, so the functions can be called
 * in any order.
 */
#include "formats/sibling/hrn_interop.h"

#include "model/text_fields.h"

#include <QStringList>

#include <array>

namespace qvl::HRNInterop {

namespace hrn_interop {

struct CategoryRow {
    const char* key;
    const char* title;
};

// recordCategory looks rows up by title, ignoring case; recordSetTitle lowers its input and
// compares it exactly, so keys here must stay lower case.
constexpr std::array<CategoryRow, 7> categories{{
    {"meet", "Meet Records"},
    {"conference", "Conference Records"},
    {"pool", "Pool Records"},
    {"ncaa", "NCAA Records"},
    {"team", "Team Records"},
    {"school", "School Records"},
    {"other", "Other Records"},
}};

// "div" anywhere but inside the word "individual".
bool mentionsDiving(const QString& lowered)
{
    // Callers pass lowered text, since both searches are case-sensitive. "200 individual medley"
    // loses its "individual" and no longer holds "div"; "1m diving" still does.
    QString rest = lowered;
    rest.remove(QStringLiteral("individual"));
    return rest.contains(QStringLiteral("div"));
}

std::optional<qint64> wholeNumber(const QString& text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    // Empty text and a lone sign end here.
    if (i == text.size())
        return std::nullopt;
    // toLongLong skips surrounding white space by itself, so the digits are checked first; what is
    // left for it to refuse is a number too large for 64 bits.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace hrn_interop

const QString& recordCategorySeparator()
{
    static const QString separator = QStringLiteral(" \u2014 ");
    return separator;
}

// The first match wins, so the order counts: diving is tested before any stroke word. The space in
// " im" keeps "swim" from reading as a medley. "Medley Relay" also gives im, which strokeName
// turns back with the help of the relay flag.
Stroke strokeCode(const QString& text)
{
    const QString t = text.toLower();
    if (hrn_interop::mentionsDiving(t))
        return Stroke::diving;
    if (t.contains(QStringLiteral("back")))
        return Stroke::back;
    if (t.contains(QStringLiteral("breast")))
        return Stroke::breast;
    if (t.contains(QStringLiteral("fly")) || t.contains(QStringLiteral("butter")))
        return Stroke::fly;
    if (t.contains(QStringLiteral("medley")) || t.contains(QStringLiteral(" im")) || t.startsWith(QStringLiteral("im")))
        return Stroke::im;
    return Stroke::free;
}

std::optional<EventShape> parseEventName(const QString& text)
{
    const QString lowered = text.toLower();
    if (hrn_interop::mentionsDiving(lowered))
        return EventShape{Stroke::diving, 0, false};
    // In "Girls 13-14 100 Back" the piece "13-14" is no whole number because of its inner dash, so
    // 100 becomes the distance. In "11 & 12 200 Free Relay" both 11 and 12 are passed over as not
    // above 24, and 200 is taken.
    for (const QString& piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto number = hrn_interop::wholeNumber(piece);
        if (number && *number > 24)
            return EventShape{strokeCode(lowered), *number, lowered.contains(QStringLiteral("relay"))};
    }
    return std::nullopt;
}

EventShape eventShape(const HRNEvent& event)
{
    const QString name = event.name.value_or(QString());
    // The type must be exactly "relay", in any case, while the name only has to contain the word.
    const bool relay = event.eventType.value_or(QString()).toLower() == QStringLiteral("relay")
        || name.toLower().contains(QStringLiteral("relay"));
    const QString strokeText = trimmedAsciiSpacesAndTabs(event.stroke.value_or(QString()));
    if (!strokeText.isEmpty()) {
        const Stroke stroke = strokeCode(strokeText);
        if (stroke == Stroke::diving)
            return EventShape{Stroke::diving, 0, false};
        // A stored stroke counts only together with a distance of at least 1. With stroke "Back",
        // no distance and the name "100 Free", the name decides both and the result is 100 free.
        if (event.distance && *event.distance >= 1)
            return EventShape{stroke, *event.distance, relay};
    }
    if (const auto parsed = parseEventName(name)) {
        // A usable stored distance beats the one in the name: "100 Free" stored with 200 gives 200
        // free. Diving keeps its distance of 0.
        const bool useStored = event.distance && *event.distance >= 1 && parsed->stroke != Stroke::diving;
        return EventShape{parsed->stroke, useStored ? *event.distance : parsed->distance, relay || parsed->isRelay};
    }
    return EventShape{Stroke::free, event.distance.value_or(0), relay};
}

QString strokeName(const MeetEvent& event)
{
    // Only the medley has a relay name of its own; a freestyle relay is still called "Freestyle".
    if (event.isRelay && event.stroke == Stroke::im)
        return QStringLiteral("Medley Relay");
    switch (event.stroke) {
    case Stroke::free:
        return QStringLiteral("Freestyle");
    case Stroke::back:
        return QStringLiteral("Backstroke");
    case Stroke::breast:
        return QStringLiteral("Breaststroke");
    case Stroke::fly:
        return QStringLiteral("Butterfly");
    case Stroke::im:
        return QStringLiteral("Individual Medley");
    case Stroke::diving:
        return QStringLiteral("Diving");
    }
    return QStringLiteral("Freestyle");
}

// Missing text, unknown words and " F" with its leading space all come out male.
Gender gender(const std::optional<QString>& text)
{
    const QString t = text.value_or(QString()).toLower();
    for (const char* word : {"female", "f", "w", "women", "girls"}) {
        if (t == QLatin1String(word))
            return Gender::female;
    }
    if (t == QLatin1String("mixed") || t == QLatin1String("x"))
        return Gender::mixed;
    return Gender::male;
}

Course course(const std::optional<QString>& text)
{
    const QString t = trimmedAsciiSpacesAndTabs(text.value_or(QString())).toUpper();
    // The leading Y also takes in longer mode texts such as "YO" and "YSL", which courseCode keeps
    // whole.
    if (t.isEmpty() || t == QLatin1String("SCY") || t.startsWith(QLatin1Char('Y')))
        return Course::scy;
    if (t == QLatin1String("SCM"))
        return Course::scm;
    if (t == QLatin1String("LCM"))
        return Course::lcm;
    return courseFromCode(t);
}

QString courseCode(const std::optional<QString>& text)
{
    static const QStringList modes = {QStringLiteral("Y"),   QStringLiteral("YO"),  QStringLiteral("S"),
                                      QStringLiteral("SO"),  QStringLiteral("L"),   QStringLiteral("LO"),
                                      QStringLiteral("YSL"), QStringLiteral("YLS"), QStringLiteral("SLY"),
                                      QStringLiteral("LSY"), QStringLiteral("SYL"), QStringLiteral("LYS")};
    const QString t = trimmedAsciiSpacesAndTabs(text.value_or(QString())).toUpper();
    if (t.isEmpty())
        return QStringLiteral("Y");
    // Known modes go back unchanged apart from upper case, so "yo" stays "YO" and is not cut down
    // to one letter. The spellings below are reduced to one: "25m" becomes "S".
    if (modes.contains(t))
        return t;
    for (const char* yards : {"SCY", "YARDS", "YD", "25Y"}) {
        if (t == QLatin1String(yards))
            return QStringLiteral("Y");
    }
    if (t == QLatin1String("SCM") || t == QLatin1String("25M"))
        return QStringLiteral("S");
    if (t == QLatin1String("LCM") || t == QLatin1String("50M"))
        return QStringLiteral("L");
    switch (courseFromCode(t)) {
    case Course::scm:
        return QStringLiteral("S");
    case Course::lcm:
        return QStringLiteral("L");
    case Course::scy:
        break;
    }
    return QStringLiteral("Y");
}

QString ageGroupText(qint64 low, qint64 high)
{
    // The fully open group has to be tested first, or 0 to 99 would come out as "99 & Under".
    if (low <= 0 && high >= 99)
        return QString();
    if (low <= 0)
        return QString::number(high) + QStringLiteral(" & Under");
    if (high >= 99)
        return QString::number(low) + QStringLiteral(" & Over");
    if (low == high)
        return QString::number(low);
    return QString::number(low) + QLatin1Char('-') + QString::number(high);
}

RecordCategory recordCategory(const QString& description)
{
    const QStringList pieces = description.split(recordCategorySeparator());
    const QString first = trimmedAsciiSpacesAndTabs(pieces.value(0));
    for (const auto& row : hrn_interop::categories) {
        if (first.compare(QLatin1String(row.title), Qt::CaseInsensitive) != 0)
            continue;
        RecordCategory category{QString::fromLatin1(row.key), std::nullopt};
        if (pieces.size() > 1) {
            // The label may hold the separator itself, so the later pieces are joined again: "Pool
            // Records — North — Old" gives the key "pool" and the label "North — Old".
            const QString label = trimmedAsciiSpacesAndTabs(pieces.mid(1).join(recordCategorySeparator()));
            if (!label.isEmpty())
                category.label = label;
        }
        return category;
    }
    // An unknown title falls back to "team" without a label, even if text follows a separator.
    return RecordCategory{QStringLiteral("team"), std::nullopt};
}

QString recordSetTitle(const std::optional<QString>& categoryKey)
{
    const QString key = categoryKey.value_or(QStringLiteral("team")).toLower();
    for (const auto& row : hrn_interop::categories) {
        if (key == QLatin1String(row.key))
            return QString::fromLatin1(row.title);
    }
    return QStringLiteral("Team Records");
}

} // namespace qvl::HRNInterop
