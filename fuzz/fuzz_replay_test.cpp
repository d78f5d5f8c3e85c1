// Replays every seed and every past crash input of each fuzz target through
// the target's entry, so the ordinary (gcc, sanitizers) build checks them.

#include "fuzz/fuzz_replay.h"
#include "fuzz/fuzz_target.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl::fuzz {

// Test names and messages show the target's name.
void PrintTo(const Target& target, std::ostream* os)
{
    *os << target.name;
}

namespace {

QString corpusRoot()
{
    return QStringLiteral(QVL_FUZZ_CORPUS_DIR);
}

// Every file under the target's folder, sorted, crash inputs included.
QStringList inputFiles(const QString& target)
{
    QStringList files;
    QDirIterator it(corpusRoot() + QLatin1Char('/') + target, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EveryCorpusAndCrashFileRunsCleanly)
{
    const Target target = GetParam();
    const QStringList files = inputFiles(QString::fromLatin1(target.name));
    ASSERT_FALSE(files.isEmpty()) << "no seeds in tests/fuzz/" << target.name;

    setInputLabel(QByteArray("(empty input)"));
    EXPECT_EQ(target.entry(nullptr, 0), 0);
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        setInputLabel(path.toUtf8());
        EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size())),
                  0)
            << path.toStdString();
    }
    setInputLabel(QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(registeredTargets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// A corpus folder without a target (a misspelt name) would never be replayed.
TEST(FuzzCorpus, EveryFolderBelongsToATarget)
{
    QStringList names;
    for (const Target& target : registeredTargets())
        names << QString::fromLatin1(target.name);
    const QStringList folders = QDir(corpusRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders)
        EXPECT_TRUE(names.contains(folder)) << "tests/fuzz/" << folder.toStdString() << " has no fuzz target";
}

} // namespace
} // namespace qvl::fuzz
