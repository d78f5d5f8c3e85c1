/*
 * Runs the practice generator, the season planner and the photo reader from command-line options
 * and prints their results as text. The first two turn their options into a map of names and
 * values, then read each one through a helper that gives an empty optional for a bad value, so a
 * single test covers them all before any work starts. The photo command walks its arguments
 * itself, because it takes file names and a flag without a value.
 */
#include "tools/practice_commands.h"

#include "analysis/practice/practice_generator.h"
#include "analysis/practice/practice_photo_importer.h"
#include "analysis/practice/practice_text.h"
#include "analysis/practice/season_plan_builder.h"

#include <QDate>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace qvl::tools {

namespace {

// Writes UTF-8 whatever the locale, by length rather than up to a null byte.
void print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// "--name value" pairs; none when an option has no value or repeats.
std::optional<std::map<QString, QString>> optionPairs(const QStringList& options)
{
    std::map<QString, QString> out;
    // Stepping by two makes the word after a name its value even if it begins with a dash, so
    // "--offset -5" gives offset the value -5.
    for (qsizetype i = 0; i < options.size(); i += 2) {
        if (!options[i].startsWith(QLatin1String("--")) || i + 1 >= options.size() || out.count(options[i]))
            return std::nullopt;
        out[options[i].mid(2)] = options[i + 1];
    }
    return out;
}

// An absent option gives the fallback, while text that isn't a whole number gives none: without
// "--minutes" the result is 90, with "--minutes abc" it is empty.
std::optional<qint64> number(const std::map<QString, QString>& options, const char* name, qint64 fallback)
{
    const auto it = options.find(QString::fromLatin1(name));
    if (it == options.end())
        return fallback;
    bool ok = false;
    const qint64 value = it->second.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Gives none both for an absent option and for a bad date, so a caller with a default must look
// for the option first. Noon is far enough from midnight that a clock change of an hour can't move
// the moment to another local day.
std::optional<QDateTime> localNoon(const std::map<QString, QString>& options, const char* name)
{
    const auto it = options.find(QString::fromLatin1(name));
    if (it == options.end())
        return std::nullopt;
    const QDate day = QDate::fromString(it->second, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(12, 0), Qt::LocalTime).toUTC();
}

// An absent option gives the fallback; given text goes through enumFromRaw, and the callers treat
// an empty result as bad options.
template <typename E>
std::optional<E> enumOption(const std::map<QString, QString>& options, const char* name, E fallback)
{
    const auto it = options.find(QString::fromLatin1(name));
    if (it == options.end())
        return fallback;
    return enumFromRaw<E>(it->second);
}

int badOptions()
{
    print(stderr, QStringLiteral("bad options\n"));
    return 2;
}

} // namespace

int practiceGenerateCommand(const QStringList& options)
{
    const auto pairs = optionPairs(options);
    if (!pairs)
        return badOptions();
    PracticeRequest request;
    // The presence test keeps a mistyped date from turning into the default. That default is a
    // fixed day rather than today, so the request doesn't depend on when the tool is run.
    const auto date = pairs->count(QStringLiteral("date")) ? localNoon(*pairs, "date")
                                                           : std::optional<QDateTime>(QDateTime(QDate(2025, 3, 4), QTime(12, 0)).toUTC());
    const auto level = enumOption(*pairs, "level", TrainingLevel::college);
    const auto focus = enumOption(*pairs, "focus", PracticeFocus::auto_);
    const auto minutes = number(*pairs, "minutes", 90);
    const auto target = number(*pairs, "target", -1);
    const auto seed = number(*pairs, "seed", 0);
    const auto offset = number(*pairs, "offset", 0);
    if (!date || !level || !focus || !minutes || !target || !seed || !offset)
        return badOptions();
    request.date = *date;
    request.level = *level;
    request.focus = *focus;
    request.durationMinutes = *minutes;
    // A target of 0 is passed on; the default of -1, like any negative number, leaves targetYards
    // as PracticeRequest sets it.
    if (*target >= 0)
        request.targetYards = *target;
    // A negative seed wraps around instead of being refused: -1 becomes 18446744073709551615.
    request.variationSeed = quint64(*seed);
    request.intervalOffsetSeconds = *offset;
    if (pairs->count(QStringLiteral("requests")))
        request.specialRequests = pairs->at(QStringLiteral("requests"));
    const Practice practice = PracticeGenerator::generate(request);
    print(stdout, practiceCalendarTitle(practice) + QLatin1Char('\n') + practiceText(practice) + QLatin1Char('\n'));
    return 0;
}

int seasonBuildCommand(const QStringList& options)
{
    const auto pairs = optionPairs(options);
    if (!pairs)
        return badOptions();
    // Neither date has a default, so leaving one out ends in bad options just as a malformed one
    // does.
    const auto start = localNoon(*pairs, "start");
    const auto end = localNoon(*pairs, "end");
    const auto level = enumOption(*pairs, "level", TrainingLevel::college);
    const auto peak = number(*pairs, "peak", 30000);
    if (!start || !end || !level || !peak)
        return badOptions();
    SeasonSetup setup;
    setup.startDate = *start;
    setup.endDate = *end;
    setup.level = *level;
    setup.peakWeeklyYards = *peak;
    if (pairs->count(QStringLiteral("days"))) {
        // A given list replaces the default days rather than adding to them; without the option
        // the defaults of SeasonSetup stay.
        setup.practiceDays.clear();
        for (const QString& text : pairs->at(QStringLiteral("days")).split(QLatin1Char(','))) {
            // Text that isn't a number becomes 0 here, so dayOfWeekFromRaw judges it as day 0.
            const auto day = dayOfWeekFromRaw(text.toLongLong());
            if (!day)
                return badOptions();
            setup.practiceDays.insert(*day);
        }
    }
    // Checked before the build, and with status 1 because the options themselves were readable. A
    // season of exactly maxWeeks passes.
    if (SeasonPlanBuilder::mondayWeekCount(setup.startDate, setup.endDate) > SeasonPlanBuilder::maxWeeks) {
        print(stderr, QString::fromUtf8(SeasonPlanBuilder::tooLongTitle) + QStringLiteral(": ")
                          + QString::fromUtf8(SeasonPlanBuilder::tooLongDetail) + QLatin1Char('\n'));
        return 1;
    }
    const SeasonPlan plan = SeasonPlanBuilder::build(setup, {});
    for (const PlannedWeek& week : plan.weeks) {
        print(stdout, QStringLiteral("Week ") + QString::number(week.weekNumber) + QStringLiteral(" · ")
                          + rawValue(week.phase) + QStringLiteral(" · ") + QString::number(week.targetWeeklyYards)
                          + QStringLiteral(" yd\n"));
        for (const PlannedDay& day : week.days) {
            // The day is taken in local time because the setup dates are local noons held in UTC;
            // in a zone more than 12 hours ahead, noon falls on the previous UTC day.
            QString line = QStringLiteral("  ") + day.date.toLocalTime().date().toString(Qt::ISODate) + QLatin1Char(' ')
                           + rawValue(day.zone);
            // The practice and the blackout reason are tested separately, so a day can show both,
            // one or neither after its zone.
            if (day.practice)
                line += QStringLiteral(" · ") + practiceCalendarTitle(*day.practice);
            if (day.blackoutReason)
                line += QStringLiteral(" · ") + *day.blackoutReason;
            print(stdout, line + QLatin1Char('\n'));
        }
    }
    return 0;
}

// File names and "--tidy" may come in any order, and the flag applies to the whole text. The paths
// keep their order and go to the importer together, giving one text and one note.
int photoReadCommand(const QStringList& options)
{
    QStringList paths;
    bool tidied = false;
    for (const QString& option : options) {
        if (option == QLatin1String("--tidy"))
            tidied = true;
        else if (option.startsWith(QLatin1String("--")))
            return 2;
        else
            paths << option;
    }
    if (paths.isEmpty())
        return 2;
    QTextStream out(stdout);
    try {
        // Made inside the try, so an Error thrown while setting it up also ends in status 1 with
        // its message.
        TesseractTextRecognizer recognizer;
        const PracticePhotoImporter::Result result = PracticePhotoImporter::recognizeFiles(paths, recognizer);
        // Tidying changes only the printed text; the note is built from the reader's own counts
        // and confidence either way.
        out << (tidied ? PracticePhotoImporter::tidy(result.text) : result.text) << "\n\n"
            << PracticePhotoImporter::summaryNote(result.lineCount, result.uncertainLines, result.confidence) << "\n";
        return 0;
    } catch (const Error& error) {
        QTextStream(stderr) << error.detail() << "\n";
        return 1;
    }
}

} // namespace qvl::tools
