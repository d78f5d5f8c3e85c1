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
#include <cctype>
#include <string>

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

// libFuzzer refuses a whole dictionary, and so the whole run, over one entry
// it cannot read: an entry is text between double quotes, optionally after a
// name, whose only escapes are \\, \" and \xHH. This mirrors that grammar,
// so a bad entry fails here instead of when someone starts fuzzing.
bool dictionaryLineReads(const std::string& line)
{
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t left = 0;
    std::size_t right = line.size() - 1;
    while (left < right && space(line[left]))
        ++left;
    while (right > left && space(line[right]))
        --right;
    if (right - left < 2 || line[right] != '"')
        return false;
    --right;
    while (left < right && line[left] != '"')
        ++left;
    if (left >= right)
        return false;
    for (std::size_t pos = left + 1; pos <= right; ++pos) {
        const auto c = static_cast<unsigned char>(line[pos]);
        if (!std::isprint(c) && !std::isspace(c))
            return false;
        if (c != '\\')
            continue;
        if (pos + 1 <= right && (line[pos + 1] == '\\' || line[pos + 1] == '"')) {
            ++pos;
            continue;
        }
        if (pos + 3 <= right && line[pos + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(line[pos + 2]))
            && std::isxdigit(static_cast<unsigned char>(line[pos + 3]))) {
            pos += 3;
            continue;
        }
        return false;
    }
    return true;
}

TEST(FuzzDictionary, EveryEntryOfEveryDictionaryReads)
{
    const QStringList dictionaries =
        QDir(QStringLiteral(QVL_FUZZ_DICT_DIR)).entryList({QStringLiteral("*.dict")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(dictionaries.isEmpty());
    for (const QString& name : dictionaries) {
        QFile file(QStringLiteral(QVL_FUZZ_DICT_DIR) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::string line = lines[i].toStdString();
            const auto first = line.find_first_not_of(" \t\r\v\f");
            if (first == std::string::npos || line[first] == '#')
                continue;
            EXPECT_TRUE(dictionaryLineReads(line)) << name.toStdString() << " line " << (i + 1) << ": " << line;
        }
    }
}

TEST(FuzzDictionary, GrammarMatchesLibFuzzer)
{
    EXPECT_TRUE(dictionaryLineReads(R"(kw1="A01V3")"));
    EXPECT_TRUE(dictionaryLineReads(R"("\x0D\x0A")"));
    EXPECT_TRUE(dictionaryLineReads(R"("\"quoted\" \\")"));
    EXPECT_FALSE(dictionaryLineReads(R"(kw14="\r\n")"));
    EXPECT_FALSE(dictionaryLineReads(R"("\x0")"));
    EXPECT_FALSE(dictionaryLineReads(R"(no quotes)"));
    EXPECT_FALSE(dictionaryLineReads(R"("")"));
}

} // namespace
} // namespace qvl::fuzz
