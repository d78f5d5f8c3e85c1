// qvl-gen: writes a deterministic synthetic database document through the
// store's own writer.
//
//   qvl-gen [--athletes N] [--meets N] [--results N] [--seed N] [--megabytes MB] OUTPUT
//
// --megabytes picks athletes, meets and results for a document of about that
// size; the other options then override single counts. Results (one entry
// each) spread over yards, short-course and long-course meets; a sixth of them
// are relays with four legs swum by athletes of the relay's team, and every
// swim has its splits. The counts printed are those of the written database.

#include "bench/synthetic_database.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/files/backup_file_io.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvl-gen"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a synthetic Quorvel database document."));
    parser.addHelpOption();
    const QCommandLineOption athletes(QStringLiteral("athletes"), QStringLiteral("Number of athletes."),
                                      QStringLiteral("count"));
    const QCommandLineOption meets(QStringLiteral("meets"), QStringLiteral("Number of meets."), QStringLiteral("count"));
    const QCommandLineOption results(QStringLiteral("results"), QStringLiteral("Number of results (and entries)."),
                                     QStringLiteral("count"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("number"),
                                  QStringLiteral("1"));
    const QCommandLineOption megabytes(QStringLiteral("megabytes"), QStringLiteral("Approximate document size."),
                                       QStringLiteral("MB"));
    parser.addOptions({athletes, meets, results, seed, megabytes});
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The document to write."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const auto count = [&](const QCommandLineOption& option, qint64 fallback) {
        if (!parser.isSet(option))
            return fallback;
        bool ok = false;
        const qint64 value = parser.value(option).toLongLong(&ok);
        if (!ok || value < 0 || value > 100'000'000) {
            std::fprintf(stderr, "qvl-gen: --%s needs a count from 0 to 100000000\n",
                         qPrintable(option.names().constFirst()));
            std::exit(2);
        }
        return value;
    };
    qvl::bench::SyntheticSizes sizes;
    if (parser.isSet(megabytes))
        sizes = qvl::bench::sizesForMegabytes(parser.value(megabytes).toDouble());
    sizes.athletes = std::max<qint64>(1, count(athletes, sizes.athletes));
    sizes.meets = std::max<qint64>(1, count(meets, sizes.meets));
    sizes.results = count(results, sizes.results);
    sizes.seed = quint64(count(seed, qint64(sizes.seed)));

    const QString output = parser.positionalArguments().constFirst();
    try {
        const qvl::TeamDatabase db = qvl::bench::syntheticDatabase(sizes);
        const QByteArray bytes = qvl::encodeDatabase(db);
        qvl::writeFileAtomically(output, bytes);
        // Counted from what was written, not from what was asked for.
        long long relays = 0;
        std::array<long long, 3> perCourse{};
        for (const qvl::SwimResult& result : db.results) {
            relays += result.isRelay;
            ++perCourse[std::size_t(result.course)];
        }
        std::printf("%s: %lld athletes, %lld meets, %lld results (%lld individual, %lld relays; "
                    "SCY %lld, SCM %lld, LCM %lld), %lld entries, %.1f MB\n",
                    qPrintable(output), static_cast<long long>(db.athletes.size()),
                    static_cast<long long>(db.meets.size()), static_cast<long long>(db.results.size()),
                    static_cast<long long>(db.results.size()) - relays, relays,
                    perCourse[std::size_t(qvl::Course::scy)], perCourse[std::size_t(qvl::Course::scm)],
                    perCourse[std::size_t(qvl::Course::lcm)], static_cast<long long>(db.entries.size()),
                    double(bytes.size()) / (1024.0 * 1024.0));
    } catch (const qvl::Error& e) {
        std::fprintf(stderr, "qvl-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
