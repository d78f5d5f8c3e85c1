/*
 * Checks reading string tables from JSON files, choosing the interface language, and translating
 * whole texts and swim terms. One German fixture serves the translation cases: germanTable() loads
 * it, and the tests either read the table directly or hand the function to a Localizer as its
 * loader. Loaders that count their calls show that an English Localizer never loads a table and
 * that a German one shared by several threads loads it once. The last test calls the free
 * functions, which take no Localizer.
 */
#include "model/localization.h"

#include "common/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qvl {
namespace localization_test {
namespace {

// The literals hold umlauts and typographic apostrophes as UTF-8, so they must be decoded as such
// before they are compared.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// A failed load is recorded as a test failure but yields an empty table, so the calling test runs
// on without reading an empty optional.
StringTable germanTable()
{
    auto table = StringTable::fromFile(test::fixturePath(QStringLiteral("localization/de.json")));
    EXPECT_TRUE(table.has_value());
    return table.value_or(StringTable());
}

TEST(Localization, TablesReadTextEntriesOnly)
{
    const StringTable table = germanTable();
    EXPECT_EQ(table.value(u8("Save")), u8("Sichern"));
    EXPECT_EQ(table.value(u8("count")), std::nullopt);
    EXPECT_EQ(table.value(u8("Missing")), std::nullopt);

    QTemporaryDir dir;
    const QString notObject = dir.filePath(u8("x.json"));
    QFile file(notObject);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[\"Save\"]");
    file.close();
    // Well-formed JSON whose root is a list gives no table, the same result as a file that does
    // not exist.
    EXPECT_FALSE(StringTable::fromFile(notObject).has_value());
    EXPECT_FALSE(StringTable::fromFile(dir.filePath(u8("missing.json"))).has_value());
}

TEST(Localization, EnglishIdentifiersAndPreferredLocalization)
{
    for (const char* english : {"en", "en-GB", "en-US", "Base"})
        EXPECT_TRUE(isEnglishLocalization(u8(english))) << english;
    // Matching is exact: an underscore, other letter case or a longer word beginning with "en" is
    // refused.
    for (const char* other : {"en_GB", "EN", "eng", "de", "", "base"})
        EXPECT_FALSE(isEnglishLocalization(u8(other))) << other;

    // Preferences are tried in order. "de-CH" settles for "de", while "en-GB" ends the search as
    // "en" before "de" is reached, although English is not among the available ones. "en" is also
    // the answer when nothing matches.
    const QStringList available{u8("de"), u8("pt-BR")};
    EXPECT_EQ(preferredLocalization({u8("de-CH"), u8("en")}, available), u8("de"));
    EXPECT_EQ(preferredLocalization({u8("fr-FR"), u8("pt-BR")}, available), u8("pt-BR"));
    EXPECT_EQ(preferredLocalization({u8("en-GB"), u8("de")}, available), u8("en"));
    EXPECT_EQ(preferredLocalization({u8("fr-FR"), u8("it")}, available), u8("en"));
    EXPECT_EQ(preferredLocalization({}, available), u8("en"));
}

TEST(Localization, EnglishInterfaceLooksNothingUp)
{
    std::atomic<int> loads = 0;
    const Localizer english(u8("en-GB"), [&] {
        ++loads;
        return germanTable();
    });
    EXPECT_TRUE(english.isEnglishUI());
    for (const char* text : {"Girls 200 Freestyle Relay", "Save", "", "10 & Under"}) {
        EXPECT_EQ(english.localized(u8(text)), u8(text));
        EXPECT_EQ(english.localizeSwimTerms(u8(text)), u8(text));
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(english.swimTermTable().size(), 29u);
    for (const auto& [term, local] : english.swimTermTable())
        EXPECT_EQ(term, local);
}

TEST(Localization, InterfaceTextsAndTableKeys)
{
    const Localizer german(u8("de"), germanTable);
    EXPECT_FALSE(german.isEnglishUI());
    EXPECT_EQ(german.localized(u8("Save")), u8("Sichern"));
    EXPECT_EQ(german.localized(u8("Open")), u8("Open"));
    EXPECT_EQ(german.localized(QString()), QString());

    const auto& terms = german.swimTermTable();
    EXPECT_EQ(terms.size(), 29u);
    EXPECT_EQ(terms.at(u8("Freestyle Relay")), u8("Freistilstaffel"));
    EXPECT_EQ(terms.at(u8("Free Relay")), u8("Freistilstaffel"));
    // Without the shared key each relay name keeps its own English text.
    EXPECT_EQ(terms.at(u8("Medley Relay")), u8("Medley Relay"));
    EXPECT_EQ(terms.at(u8("Med Relay")), u8("Med Relay"));
    // Keyed terms do not fall back to a translation of the term itself.
    EXPECT_EQ(terms.at(u8("Free")), u8("F"));
    EXPECT_EQ(terms.at(u8("& Over")), u8("& Over"));
}

TEST(Localization, SwimTermsTranslateAsWholeWords)
{
    const Localizer german(u8("de"), germanTable);
    // The longest term wins, so "Freestyle Relay" is replaced as one and "Medley Relay", which has
    // no translation, stays whole instead of becoming "Lagen Relay". In "Medley Relays" the final
    // s rules out the longer term, leaving "Medley" to match. Letters (é included), digits and
    // both apostrophes next to a term block it; hyphens, commas and parentheses do not. Case and
    // inner spaces must match.
    const struct {
        const char* text;
        const char* localized;
    } cases[] = {
        {"Girls 200 Freestyle Relay", "Mädchen 200 Freistilstaffel"},
        {"Girls 200 Freestyle", "Mädchen 200 Freistil"},
        {"Boys' 50 Free", "Boys' 50 F"},
        {"Boys\u2019 50 Free", "Boys\u2019 50 F"},
        {"Freestyler XFree 100Free", "Freestyler XFree 100Free"},
        {"free FREE", "free FREE"},
        {"Medley Relays", "Lagen Relays"},
        {"200 Medley Relay", "200 Medley Relay"},
        {"10 & Under", "10 und jünger"},
        {"10&Under", "10&Under"},
        {"200 IM, IMX, SIM", "200 La, IMX, SIM"},
        {"(Prelims)", "(Vorläufe)"},
        {"Boys-Girls", "Jungen-Mädchen"},
        {"Girls\u00e9", "Girls\u00e9"},
        {"Masters 400 Yards", "Masters 400 Yards"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(german.localizeSwimTerms(u8(c.text)), u8(c.localized)) << c.text;
}

TEST(Localization, BuiltOnceUnderConcurrentFirstUse)
{
    std::atomic<int> loads = 0;
    const Localizer german(u8("de"), [&] {
        ++loads;
        return germanTable();
    });
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 50; ++n) {
                // Mismatches are only counted here and checked once, after all threads have ended.
                if (german.localizeSwimTerms(u8("Girls 50 Free")) != u8("Mädchen 50 F"))
                    ++wrong;
            }
        });
    }
    // Joining comes before the counters are checked, and a std::thread destroyed while still
    // joinable would terminate the process.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(loads, 1);
}

TEST(Localization, TheApplicationRunsInEnglish)
{
    // English is the only interface language the application ships.
    EXPECT_TRUE(isEnglishUI());
    EXPECT_EQ(localizeSwimTerms(u8("Girls 50 Free")), u8("Girls 50 Free"));
    EXPECT_EQ(localized(u8("Save")), u8("Save"));
}

} // namespace
} // namespace localization_test
} // namespace qvl
