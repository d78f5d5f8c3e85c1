/*
 * Converts a time by several sets of factors side by side, and a pasted batch of times row by row.
 * Single results are worked out from the input fields whenever they are asked for, so changed()
 * only tells listeners to read again. The distances on offer depend on method and stroke, so those
 * two setters also move the distance to one that is offered. Batch rows are different:
 * convertBatch() stores them, and they stay as they are, whatever the inputs become, until the
 * next convertBatch() or clearBatch().
 */
#include "views/tools/converter/course_converter_model.h"

#include "model/course_conversion.h"
#include "model/event_key.h"
#include "model/localization.h"
#include "model/meet_event.h"
#include "model/swim_time.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/picker_rows.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qvl {

namespace course_converter_model {
namespace {

QString courseLetter(Course course)
{
    // LCM leaves the switch to reach the final return, so the function has a result on every path.
    switch (course) {
    case Course::scy: return QStringLiteral("Y");
    case Course::scm: return QStringLiteral("S");
    case Course::lcm: break;
    }
    return QStringLiteral("L");
}

QString courseLabel(Course course)
{
    return coursePickerRow(course).text;
}

// Keep this list ascending: snapDistance() takes the first entry that is long enough.
const QList<qint64>& databaseDistances()
{
    static const QList<qint64> list{25, 50, 100, 200, 400, 500, 800, 1000, 1500, 1650};
    return list;
}

} // namespace
} // namespace course_converter_model

CourseConverterModel::CourseConverterModel(StoreFace& store, QObject* parent) : QObject(parent), m_store(store)
{
    // Forwarded because the preferences decide the conversion set and the gender words. Stored
    // batch rows are not parsed again.
    connect(&store, &StoreFace::databaseChanged, this, &CourseConverterModel::changed);
}

QString CourseConverterModel::methodTitle(ConverterMethod method)
{
    return method == ConverterMethod::database ? localized(QStringLiteral("Database conversion set"))
                                               : localized(QStringLiteral("Standard factors (all Ambrel apps)"));
}

ConversionSet CourseConverterModel::conversionSet() const
{
    return m_store.db().preferences.effectiveConversionSet();
}

void CourseConverterModel::setMethod(ConverterMethod method)
{
    if (method == m_method)
        return;
    m_method = method;
    // Snapping comes before the signal, so listeners never read the new method together with a
    // distance it does not offer. setStroke() keeps the same order.
    snapDistance();
    Q_EMIT changed();
}

void CourseConverterModel::setStroke(Stroke stroke)
{
    if (stroke == m_stroke)
        return;
    m_stroke = stroke;
    snapDistance();
    Q_EMIT changed();
}

// Makes the setters that have no effect on the list of distances. They store the value as given,
// without snapping, and stay silent when it is unchanged. An input that changes distanceOptions()
// needs a written-out setter like the two above.
#define QVL_CONVERTER_SETTER(Name, member, Type)                                                                     \
    void CourseConverterModel::Name(Type value)                                                                      \
    {                                                                                                                \
        if (member == value)                                                                                         \
            return;                                                                                                  \
        member = value;                                                                                              \
        Q_EMIT changed();                                                                                            \
    }
QVL_CONVERTER_SETTER(setTime, m_time, double)
QVL_CONVERTER_SETTER(setDistance, m_distance, qint64)
QVL_CONVERTER_SETTER(setFrom, m_from, Course)
QVL_CONVERTER_SETTER(setTo, m_to, Course)
QVL_CONVERTER_SETTER(setGender, m_gender, Gender)
QVL_CONVERTER_SETTER(setBatchText, m_batchText, const QString&)
#undef QVL_CONVERTER_SETTER

void CourseConverterModel::swapCourses()
{
    // One signal covers both fields. Calling setFrom() and then setTo() would let listeners see
    // both courses equal in between.
    std::swap(m_from, m_to);
    Q_EMIT changed();
}

// The stroke matters only for the coach factors; the database method offers the same distances for
// all strokes.
QList<qint64> CourseConverterModel::distanceOptions() const
{
    if (m_method == ConverterMethod::database)
        return course_converter_model::databaseDistances();
    const std::vector<qint64>& d = coachFactorEventDistances(m_stroke);
    return QList<qint64>(d.cbegin(), d.cend());
}

// Keeps a distance that is offered, otherwise takes the next longer one, or the last when none is
// longer. With options 50, 100 and 200, a distance of 25 becomes 50 and 500 becomes 200. It emits
// nothing, so the caller has to.
void CourseConverterModel::snapDistance()
{
    const QList<qint64> options = distanceOptions();
    // With no options there is nothing to snap to, and 100, a plain fallback, keeps the distance
    // usable.
    if (options.isEmpty()) {
        m_distance = 100;
        return;
    }
    if (options.contains(m_distance))
        return;
    for (const qint64 d : options)
        if (d >= m_distance) {
            m_distance = d;
            return;
        }
    m_distance = options.last();
}

QList<std::pair<Gender, QString>> CourseConverterModel::genderRows() const
{
    const GenderDesignation designation = m_store.db().preferences.genderDesignation;
    return {{Gender::female, localized(genderWord(Gender::female, designation))},
            {Gender::male, localized(genderWord(Gender::male, designation))}};
}

QString CourseConverterModel::methodSubtitle() const
{
    if (m_method == ConverterMethod::database)
        return localized(QStringLiteral("Uses the conversion set in Preferences (")) +
               conversionSetName(conversionSet()) + QStringLiteral(").");
    return localized(QStringLiteral("The Standard factors Zephane and Harnel use (1.11 / 2% / 0.875 / 0.997), with NCAA "
                                    "gender factors (LCM → SCY) and altitude adjustments (same course)."));
}

QString CourseConverterModel::resultTitle() const
{
    return localized(isAltitudeMode() ? QStringLiteral("Altitude Adjusted Times") : QStringLiteral("Converted Time"));
}

QList<ConverterResultRow> CourseConverterModel::altitudeRows() const
{
    QList<ConverterResultRow> rows;
    for (const AltitudeAdjustedTime& t : altitudeAdjustedTimes(m_distance, m_time))
        rows.append({t.label, QString(), displaySwimTime(t.time)});
    return rows;
}

QString CourseConverterModel::noAltitudeText() const
{
    return localized(QStringLiteral("No altitude adjustment for ")) + QString::number(m_distance) +
           localized(QStringLiteral(" (200 and longer only)."));
}

// Gives the freestyle event that matches across yards and metres: 1650 from SCY to LCM gives 1500,
// and 1500 back to SCY gives 1650. Other strokes, other distances and changes between the two
// metric courses keep m_distance. The result is for display; the conversions themselves are given
// m_distance.
qint64 CourseConverterModel::pairedDistance() const
{
    if (m_stroke != Stroke::free)
        return m_distance;
    if (m_from == Course::scy && m_to != Course::scy) {
        switch (m_distance) {
        case 500: return 400;
        case 1000: return 800;
        case 1650: return 1500;
        default: break;
        }
    } else if (m_from != Course::scy && m_to == Course::scy) {
        switch (m_distance) {
        case 400: return 500;
        case 800: return 1000;
        case 1500: return 1650;
        default: break;
        }
    }
    return m_distance;
}

// Uses the database's preferences whatever m_method says, since the results show this value beside
// the standard one. The out parameter may be null when the caller does not need the flag.
double CourseConverterModel::databaseValue(bool* converted) const
{
    const ConvertedTime t =
        convertSwimTime(m_time, m_from, m_to, m_stroke, m_distance, false, m_gender, m_store.db().preferences);
    if (converted)
        *converted = t.converted;
    return t.time;
}

// Has a value only for LCM to SCY with a positive time and a factor for the stroke and distance.
// With a factor of 0.9, for example, 60.00 becomes 54.00.
std::optional<double> CourseConverterModel::ncaaValue(bool women) const
{
    if (!(m_from == Course::lcm && m_to == Course::scy && m_time > 0))
        return std::nullopt;
    const std::optional<double> factor =
        women ? ncaaWomenLCMToSCYFactor(m_stroke, m_distance) : ncaaMenLCMToSCYFactor(m_stroke, m_distance);
    if (!factor)
        return std::nullopt;
    return roundedToHundredths(m_time * *factor);
}

// The rows come in a fixed order: database, standard, then the NCAA pair for LCM to SCY. m_method
// is not consulted, so choosing a method does not hide the other one's result.
QList<ConverterResultRow> CourseConverterModel::conversionRows() const
{
    using namespace course_converter_model;
    QList<ConverterResultRow> rows;
    bool converted = false;
    const double database = databaseValue(&converted);
    ConverterResultRow db;
    db.label = localized(QStringLiteral("Database (")) + conversionSetName(conversionSet()) + QLatin1Char(')');
    db.value = database > 0 ? displaySwimTime(database) + courseLetter(m_to) + (converted ? QStringLiteral("'") : QString())
                            : QStringLiteral("NT");
    const qint64 paired = pairedDistance();
    // The detail appears only when the distance changes with the course, such as 500 yards shown
    // against 400 metres.
    if (paired != m_distance)
        db.detail = QString::number(m_distance) + QLatin1Char(' ') + courseLabel(m_from) + QStringLiteral(" → ") +
                    QString::number(paired) + QLatin1Char(' ') + courseLabel(m_to);
    rows.append(db);

    ConverterResultRow standard;
    standard.label = localized(QStringLiteral("Standard (all Ambrel apps)"));
    const std::optional<double> coach = convertTimeWithCoachFactors(m_stroke, m_distance, m_from, m_to, m_time);
    standard.value = coach ? displaySwimTime(*coach) : localized(QStringLiteral("Conversion not available"));
    // The inequality is true when exactly one of the courses is yards. Either distance of a pair
    // gives the same note, so the direction does not matter.
    if (m_stroke == Stroke::free && ((m_from == Course::scy) != (m_to == Course::scy))) {
        switch (m_distance) {
        case 400:
        case 500: standard.detail = localized(QStringLiteral("400M/500Y conversion applied.")); break;
        case 800:
        case 1000: standard.detail = localized(QStringLiteral("800M/1000Y conversion applied.")); break;
        case 1500:
        case 1650: standard.detail = localized(QStringLiteral("1500M/1650Y conversion applied.")); break;
        default: break;
        }
    }
    rows.append(standard);

    // With the courses checked here, an empty ncaaValue() can only mean a missing time or factor,
    // and the row says so instead of disappearing.
    if (m_from == Course::lcm && m_to == Course::scy) {
        const auto ncaaRow = [this](const QString& label, bool women) {
            const std::optional<double> v = ncaaValue(women);
            return ConverterResultRow{localized(label), QString(),
                                      v ? displaySwimTime(*v) : localized(QStringLiteral("Conversion not available"))};
        };
        rows.append(ncaaRow(QStringLiteral("NCAA Men"), false));
        rows.append(ncaaRow(QStringLiteral("NCAA Women"), true));
    }
    return rows;
}

// Unlike conversionRows(), the text leaves out a standard line that has no value, while the
// database line falls back to "NT". The labels here are not localized.
QString CourseConverterModel::copyText() const
{
    using namespace course_converter_model;
    QStringList lines;
    lines << EventKey{m_stroke, m_distance, false}.shortName() + QLatin1Char(' ') + displaySwimTime(m_time) +
                 QLatin1Char(' ') + courseLabel(m_from) + QStringLiteral(" → ") + courseLabel(m_to);
    const double database = databaseValue();
    lines << QStringLiteral("Database: ") + (database > 0 ? displaySwimTime(database) : QStringLiteral("NT"));
    if (const std::optional<double> coach = convertTimeWithCoachFactors(m_stroke, m_distance, m_from, m_to, m_time))
        lines << QStringLiteral("Standard: ") + displaySwimTime(*coach);
    const std::optional<double> men = ncaaValue(false);
    const std::optional<double> women = ncaaValue(true);
    // The NCAA lines go in as a pair or not at all, so a factor found for just one of them adds
    // neither.
    if (men && women) {
        lines << QStringLiteral("NCAA Men: ") + displaySwimTime(*men);
        lines << QStringLiteral("NCAA Women: ") + displaySwimTime(*women);
    }
    return lines.join(QLatin1Char('\n'));
}

void CourseConverterModel::copyConversion()
{
    QGuiApplication::clipboard()->setText(copyText());
    m_store.postMessage(QStringLiteral("Copied"), QStringLiteral("Conversion copied to the clipboard."));
}

bool CourseConverterModel::canConvertBatch() const
{
    // Text made of nothing but spaces and line breaks counts as empty.
    return !m_batchText.trimmed().isEmpty();
}

void CourseConverterModel::convertBatch()
{
    ConverterBatchDefaults defaults;
    defaults.stroke = m_stroke;
    defaults.distance = m_distance;
    defaults.from = m_from;
    defaults.to = m_to;
    defaults.gender = m_gender;
    defaults.method = m_method;
    // The new rows replace the earlier ones completely. The current inputs go along as defaults,
    // so the same text can give other rows once those inputs have changed.
    m_batchRows = parseConverterBatch(m_batchText, defaults, m_store.db().preferences);
    Q_EMIT changed();
}

// Clears text and rows before the one signal, so listeners do not see rows left without their
// text.
void CourseConverterModel::clearBatch()
{
    m_batchText.clear();
    m_batchRows.clear();
    Q_EMIT changed();
}

QList<ConverterBatchRowTexts> CourseConverterModel::batchRowTexts() const
{
    using namespace course_converter_model;
    QList<ConverterBatchRowTexts> out;
    for (const ConverterBatchRow& row : m_batchRows) {
        ConverterBatchRowTexts t;
        t.input = row.input;
        t.event = localizeSwimTerms(row.key.shortName());
        t.from = row.time > 0 ? displaySwimTime(row.time) + courseLetter(row.from) : QStringLiteral("NT");
        // A row's result has three states: no value shows a dash, a positive value shows the time,
        // and zero or less shows "NT". The apostrophe here depends on the courses being different,
        // not on a flag from the conversion.
        if (!row.converted)
            t.to = QStringLiteral("\u2014");
        else if (*row.converted > 0)
            t.to = displaySwimTime(*row.converted) + courseLetter(row.to) +
                   (row.from != row.to ? QStringLiteral("'") : QString());
        else
            t.to = QStringLiteral("NT");
        // When the target distance differs from the one entered, it is put before the note: a 500
        // converted to a 400 starts with "400" and the target course's label.
        t.note = row.toDistance != row.key.distance
                     ? QString::number(row.toDistance) + QLatin1Char(' ') + courseLabel(row.to) + QLatin1Char(' ') + row.note
                     : row.note;
        out.append(t);
    }
    return out;
}

void CourseConverterModel::copyBatchResults()
{
    // Copies text made from the stored rows, not from batchRowTexts(), so changes to the display
    // texts do not reach the clipboard.
    QGuiApplication::clipboard()->setText(converterBatchText(m_batchRows));
    m_store.postMessage(QStringLiteral("Copied"),
                        QString::number(m_batchRows.size()) + QStringLiteral(" conversions copied (tab-separated)."));
}

} // namespace qvl
