// The user's entries templates in the user defaults: reading, saving one in
// place or at the end, deleting, the last-used id, and a stored value that
// cannot be read being kept aside instead of overwritten.

#include "reports/entries_export/entries_csv_template_store.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace qvl;

namespace entries_csv_template_store_test {
namespace {

using Store = EntriesCSVTemplateStore;

class TemplateStore : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
    }

    static EntriesCSVTemplate named(const char* name)
    {
        auto t = EntriesCSVTemplate::general().duplicated(QString::fromLatin1(name));
        return t;
    }

    QStringList storedNames() const
    {
        QStringList names;
        for (const auto& t : Store::userTemplates(*defaults))
            names << t.name;
        return names;
    }
};

TEST_F(TemplateStore, NothingStored)
{
    EXPECT_TRUE(Store::userTemplates(*defaults).empty());
    EXPECT_EQ(Store::lastTemplateID(*defaults), QStringLiteral("builtin.general"));
    defaults->setValue(Store::lastTemplateKey, QStringLiteral("builtin.splash"));
    EXPECT_EQ(Store::lastTemplateID(*defaults), QStringLiteral("builtin.splash"));
}

TEST_F(TemplateStore, SaveAppendsThenReplacesInPlace)
{
    auto first = named("First");
    auto second = named("Second");
    Store::save(first, *defaults);
    Store::save(second, *defaults);
    EXPECT_EQ(storedNames(), (QStringList{"First", "Second"}));
    first.name = QStringLiteral("First, renamed");
    Store::save(first, *defaults);
    EXPECT_EQ(storedNames(), (QStringList{"First, renamed", "Second"}));
    // Read back whole and equal, not built in.
    const auto stored = Store::userTemplates(*defaults);
    EXPECT_EQ(stored[0], first);
    EXPECT_FALSE(stored[0].isBuiltIn);
    // The copy the editor saves lands after the others.
    const auto copy = stored[1].duplicated(stored[1].name + QStringLiteral(" (copy)"));
    Store::save(copy, *defaults);
    EXPECT_EQ(storedNames(), (QStringList{"First, renamed", "Second", "Second (copy)"}));
    EXPECT_EQ(Store::userTemplates(*defaults)[2].id, copy.id);
}

TEST_F(TemplateStore, DeleteRemovesEveryMatchAndRewritesTheRest)
{
    auto a = named("A");
    auto b = named("B");
    auto twin = named("A twin");
    twin.id = a.id;
    Store::saveUserTemplates({a, b, twin}, *defaults);
    const QByteArray before = defaults->dataValue(Store::templatesKey);
    Store::remove(QStringLiteral("not-stored"), *defaults);
    EXPECT_EQ(defaults->dataValue(Store::templatesKey), before);
    Store::remove(a.id, *defaults);
    EXPECT_EQ(storedNames(), QStringList{"B"});
}

TEST_F(TemplateStore, StoredJSONIsCompactAndBuiltInFlagIsNotRead)
{
    auto t = named("Flagged");
    t.isBuiltIn = true;
    Store::saveUserTemplates({t}, *defaults);
    const QByteArray data = defaults->dataValue(Store::templatesKey);
    EXPECT_FALSE(data.contains('\n'));
    EXPECT_TRUE(data.contains("\"isBuiltIn\":true"));
    EXPECT_FALSE(Store::userTemplates(*defaults)[0].isBuiltIn);
}

TEST_F(TemplateStore, AnUnreadableElementCostsOnlyItself)
{
    const QByteArray stored = R"([{"name":"Kept","columns":[{"field":"lastName"},1]},2,{"id":"x"}])";
    defaults->setValue(Store::templatesKey, stored);
    const auto read = Store::userTemplates(*defaults);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, QStringLiteral("Kept"));
    EXPECT_EQ(read[0].columns.size(), 1u);
    EXPECT_EQ(read[1].id, QStringLiteral("x"));
    EXPECT_EQ(read[1].name, QStringLiteral("Template"));
    EXPECT_EQ(read[1].delimiter, EntriesCSVDelimiter::comma);
    // Saving writes back what was read; nothing is set aside for a readable
    // array.
    Store::save(named("New"), *defaults);
    EXPECT_EQ(storedNames(), (QStringList{"Kept", "Template", "New"}));
    EXPECT_FALSE(defaults->contains(Store::unreadableKey));
}

TEST_F(TemplateStore, AValueThatIsNotAnArrayIsSetAsideBeforeTheFirstSave)
{
    for (const QByteArray& stored : {QByteArray("\"just text\""), QByteArray("{not json"), QByteArray("{}")}) {
        defaults->remove(Store::unreadableKey);
        defaults->setValue(Store::templatesKey, stored);
        EXPECT_TRUE(Store::userTemplates(*defaults).empty()) << stored.constData();
        Store::save(named("Fresh"), *defaults);
        EXPECT_EQ(defaults->dataValue(Store::unreadableKey), stored);
        EXPECT_EQ(storedNames(), QStringList{"Fresh"});
        // A later save finds an array and leaves the kept value alone.
        Store::save(named("Second"), *defaults);
        EXPECT_EQ(defaults->dataValue(Store::unreadableKey), stored);
        defaults->remove(Store::templatesKey);
    }
}

} // namespace
} // namespace entries_csv_template_store_test
