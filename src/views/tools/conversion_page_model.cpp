/*
 * Holds one time and the choices that describe its event, and turns them into display text. A
 * setter stores a differing value and emits changed(); the texts are then worked out on demand
 * from the fields and the store's preferences, so no result is cached and a listener has to read
 * again. The store's own signals are not forwarded, so a view must also watch the store to notice
 * a changed conversion set.
 */
#include "views/tools/conversion_page_model.h"

#include "model/course_conversion.h"
#include "model/localization.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"

namespace qvl {

ConversionPageModel::ConversionPageModel(StoreFace& store, QObject* parent) : QObject(parent), m_store(store)
{
}

// An equal value emits nothing, so a view that writes back what it has just read cannot start a
// loop of refreshes. Zero and negative times are stored too; resultLine() treats them as no time
// entered.
void ConversionPageModel::setTime(double seconds)
{
    if (seconds == m_time)
        return;
    m_time = seconds;
    Q_EMIT changed();
}

void ConversionPageModel::setFrom(Course course)
{
    if (course == m_from)
        return;
    m_from = course;
    Q_EMIT changed();
}

void ConversionPageModel::setTo(Course course)
{
    if (course == m_to)
        return;
    m_to = course;
    Q_EMIT changed();
}

void ConversionPageModel::setStroke(Stroke stroke)
{
    if (stroke == m_stroke)
        return;
    m_stroke = stroke;
    Q_EMIT changed();
}

// This is the distance in the source course. The target's distance is derived by
// displayedDistance() and never stored.
void ConversionPageModel::setDistance(qint64 distance)
{
    if (distance == m_distance)
        return;
    m_distance = distance;
    Q_EMIT changed();
}

void ConversionPageModel::setGender(Gender gender)
{
    if (gender == m_gender)
        return;
    m_gender = gender;
    Q_EMIT changed();
}

const QList<Course>& ConversionPageModel::courses()
{
    static const QList<Course> all{Course::scy, Course::scm, Course::lcm};
    return all;
}

const QList<qint64>& ConversionPageModel::distances()
{
    static const QList<qint64> all{25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650};
    return all;
}

QString ConversionPageModel::courseName(Course course)
{
    // There is no default label, so a compiler can warn when a new course is not handled. The
    // empty string below is for values outside the enum.
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    return {};
}

QString ConversionPageModel::courseLetter(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("Y");
    case Course::scm: return QStringLiteral("S");
    case Course::lcm: return QStringLiteral("L");
    }
    return {};
}

QString ConversionPageModel::strokeShortName(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("Free");
    case Stroke::back: return QStringLiteral("Back");
    case Stroke::breast: return QStringLiteral("Breast");
    case Stroke::fly: return QStringLiteral("Fly");
    case Stroke::im: return QStringLiteral("IM");
    case Stroke::diving: return QStringLiteral("Dive");
    }
    return {};
}

QString ConversionPageModel::subtitle() const
{
    return localized(QStringLiteral("Uses the conversion set selected in Preferences (")) +
           localized(conversionSetName(m_store.db().preferences.effectiveConversionSet())) + QLatin1Char(')');
}

// Both flags are false when the courses are both metric or both yards, and the distance then
// stays. Freestyle 500 from SCY to LCM gives 400, and 400 from LCM to SCY gives 500, but 500 from
// SCM to LCM stays 500.
qint64 ConversionPageModel::displayedDistance(Stroke stroke, qint64 distance, Course from, Course to)
{
    if (stroke != Stroke::free)
        return distance;
    const bool toMetres = from == Course::scy && to != Course::scy;
    const bool toYards = from != Course::scy && to == Course::scy;
    if (toMetres) {
        switch (distance) {
        case 500: return 400;
        case 1000: return 800;
        case 1650: return 1500;
        default: return distance;
        }
    }
    if (toYards) {
        switch (distance) {
        case 400: return 500;
        case 800: return 1000;
        case 1500: return 1650;
        default: return distance;
        }
    }
    return distance;
}

namespace conversion_page_model {
namespace {

QString timeText(double seconds)
{
    // Written as a negated test so that NaN, which fails any comparison, gives "NT" as well.
    if (!(seconds > 0))
        return QStringLiteral("NT");
    QString text = formatSwimTime(seconds, false);
    if (usesDecimalComma())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

} // namespace
} // namespace conversion_page_model

QString ConversionPageModel::resultLine() const
{
    if (!(m_time > 0))
        return localized(QStringLiteral("Enter a time"));
    // The conversion gets the source distance; the paired one appears only in the text. A 500
    // freestyle from SCY to LCM is converted as a 500 and labelled "(400 LCM Free)". The
    // apostrophe after the target letter marks a time the conversion reports as converted.
    const ConvertedTime converted =
        convertSwimTime(m_time, m_from, m_to, m_stroke, m_distance, false, m_gender, m_store.db().preferences);
    using conversion_page_model::timeText;
    return timeText(m_time) + courseLetter(m_from) + QStringLiteral(" \u2192 ") + timeText(converted.time) +
           courseLetter(m_to) + (converted.converted ? QStringLiteral("'") : QString()) + QStringLiteral("  (") +
           QString::number(displayedDistance(m_stroke, m_distance, m_from, m_to)) + QLatin1Char(' ') +
           courseName(m_to) + QLatin1Char(' ') + strokeShortName(m_stroke) + QLatin1Char(')');
}

QString ConversionPageModel::factorNote()
{
    return QStringLiteral("NFHS factors (yards\u2194SC meters) from the NFHS Swimming and Diving Distance Conversion "
                          "Chart, and NCAA factors (LC and SC meters\u2192yards) from the NCAA's published qualifying "
                          "standards. Standard and the Age-group conversion parameters are set in Preferences "
                          "\u25B8 Conversion.");
}

// The order must match the fields of conversionFactorRows(), because a cell is found by its column
// index.
QStringList ConversionPageModel::factorColumns()
{
    return {QStringLiteral("Set"),   QStringLiteral("G"),        QStringLiteral("I/R"),
            QStringLiteral("Event"), QStringLiteral("Y\u2192M"), QStringLiteral("M\u2192Y")};
}

QList<ConversionPageModel::ConvRow> ConversionPageModel::factorRows()
{
    QList<ConvRow> rows;
    // The ids are new on each call, so they cannot be used to find a row again in a later list.
    for (const QStringList& fields : conversionFactorRows())
        rows.append({QUuid::createUuid(), fields});
    return rows;
}

} // namespace qvl
