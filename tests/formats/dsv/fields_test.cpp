// The field tables the reader and the writer share: every field stands where
// the fields before it end, and a line once read writes back as the line
// that reads as the same record.

#include "dsv_test_support.h"

#include "formats/dsv/dsv_fields.h"

namespace qvl::dsv {
namespace fields_test {
namespace {

template <typename Record>
::testing::AssertionResult consistent(const char* name, FieldTable<Record> table)
{
    // Places: each field's first text comes right after the texts of the
    // fields before it.
    const Record empty{};
    QStringList texts;
    for (const Field<Record>& field : table) {
        if (field.position != texts.size())
            return ::testing::AssertionFailure() << name << ": " << field.name << " at " << field.position
                                                 << ", written at " << texts.size();
        field.write(empty, texts);
    }
    // A line of a distinct number per field, read and written: once read,
    // what is written reads back as the same record and writes the same line.
    QStringList numbers;
    for (qsizetype i = 0; i < texts.size(); ++i)
        numbers.append(QString::number(i + 2));
    const auto read = [&table](const QStringList& line) {
        const LineFields views(line.begin(), line.end());
        FieldReader in;
        Record record{};
        readFields(table, in, views, record);
        return record;
    };
    const QStringList written = writtenFields(table, read(numbers));
    if (written.size() != texts.size())
        return ::testing::AssertionFailure() << name << ": " << written.size() << " texts against " << texts.size();
    const Record again = read(written);
    if (writtenFields(table, again) != written || !(read(writtenFields(table, again)) == again))
        return ::testing::AssertionFailure() << name << ": the written line reads otherwise: "
                                             << written.join(u';').toStdString();
    return ::testing::AssertionSuccess();
}

TEST(DsvFields, EveryTableReadsWhatItWrites)
{
#define QVL_TABLE(table) EXPECT_TRUE(consistent(#table, table()))
    QVL_TABLE(addressFields);
    QVL_TABLE(sessionFields);
    QVL_TABLE(shortSessionFields);
    QVL_TABLE(eventFields);
    QVL_TABLE(shortEventFields);
    QVL_TABLE(rankingFields);
    QVL_TABLE(qualifyingFields);
    QVL_TABLE(feeFields);
    QVL_TABLE(clubFields);
    QVL_TABLE(officialFields);
    QVL_TABLE(panelFields);
    QVL_TABLE(coachFields);
    QVL_TABLE(entryPersonFields);
    QVL_TABLE(startFields);
    QVL_TABLE(relayTeamFields);
    QVL_TABLE(relayStartFields);
    QVL_TABLE(entryMemberFields);
    QVL_TABLE(memberFields);
    QVL_TABLE(resultFields);
    QVL_TABLE(relayResultFields);
    QVL_TABLE(splitFields);
    QVL_TABLE(relaySplitFields);
    QVL_TABLE(reactionFields);
    QVL_TABLE(relayReactionFields);
    QVL_TABLE(personFields);
    QVL_TABLE(personResultFields);
    QVL_TABLE(teamResultFields);
#undef QVL_TABLE
}

// The kinds whose written form is not simply the value: empty numbers, the
// relay fault leg and the direct debit flag.
TEST(DsvFields, KindsWriteTheirOwnForms)
{
    Event event;
    event.swimmers = 1;
    event.qualifyingNumber = 0;
    const QStringList eventTexts = writtenFields(eventFields(), event);
    EXPECT_EQ(eventTexts.at(3), QString());
    EXPECT_EQ(eventTexts.at(9), QString());

    RelayResult relay;
    relay.reason = QStringLiteral("DS");
    EXPECT_EQ(writtenFields(relayResultFields(), relay).at(10), QStringLiteral("0"));
    relay.faultPosition = 3;
    EXPECT_EQ(writtenFields(relayResultFields(), relay).at(10), QStringLiteral("3"));
    relay.faultPosition = 0;
    relay.reason.clear();
    EXPECT_EQ(writtenFields(relayResultFields(), relay).at(10), QString());

    Club club;
    club.directDebit = QStringLiteral("j");
    EXPECT_EQ(writtenFields(clubFields(), club).at(4), QStringLiteral("J"));
    club.directDebit = QStringLiteral("x");
    EXPECT_EQ(writtenFields(clubFields(), club).at(4), QStringLiteral("N"));

    Person person;
    person.nations = {QStringLiteral("GER")};
    person.coach = 0;
    const QStringList personTexts = writtenFields(entryPersonFields(), person);
    ASSERT_EQ(personTexts.size(), 10);
    EXPECT_EQ(personTexts.mid(6), (QStringList{QString(), QStringLiteral("GER"), QString(), QString()}));
}

} // namespace
} // namespace fields_test
} // namespace qvl::dsv
