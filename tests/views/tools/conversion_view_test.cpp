// The Course Conversion page offscreen: the time commits on Return and the
// line follows, the pickers drive the model, and the subtitle follows the
// database's conversion set.

#include "common/gui_test_support.h"

#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "ui/form_card.h"
#include "ui/time_field.h"
#include "views/tools/conversion_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace qvl {
namespace conversion_view_test {
namespace {

class ViewStore : public DatabaseStore {
public:
    void load(const TeamDatabase& database)
    {
        // The signal follows the change, so the open page rereads a store that already holds the
        // new database.
        setDatabase(database);
        Q_EMIT databaseSwitched();
    }
};

TEST(ConversionViewTest, ATimeCommittedWithReturnIsConvertedAndThePickersDriveTheLine)
{
    // The setting is written before the view is built, and the expected texts below rely on the
    // decimal point.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    ViewStore store;
    store.load({});
    ConversionView view(store);
    view.resize(1100, 800);
    view.show();
    test::settle(30);
    EXPECT_EQ(view.resultLabel()->text(), QStringLiteral("Enter a time"));
    EXPECT_EQ(view.strokePicker()->count(), 5);
    EXPECT_EQ(view.distancePicker()->currentText(), QStringLiteral("100"));
    const qsizetype rows = view.factorTable()->rowCount();

    QLineEdit* time = view.timeField()->lineEdit();
    time->setFocus();
    QTest::keyClicks(time, QStringLiteral("1:00.00"));
    // Typing alone must leave the line as it was; the Return key below is what hands the time to
    // the model.
    EXPECT_EQ(view.resultLabel()->text(), QStringLiteral("Enter a time"));
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(view.resultLabel()->text(), QStringLiteral("1:00.00Y \u2192 1:06.60S'  (100 SCM Free)"));

    view.distancePicker()->setCurrentIndex(view.distancePicker()->findText(QStringLiteral("500")));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends the signal itself. Without it the page would not be told about 500.
    Q_EMIT view.distancePicker()->activated(view.distancePicker()->currentIndex());
    EXPECT_TRUE(view.resultLabel()->text().endsWith(QStringLiteral("(400 SCM Free)")));
    EXPECT_EQ(view.factorTable()->rowCount(), rows);

    TeamDatabase nfhs;
    nfhs.preferences.conversionSetChoice = QStringLiteral("NFHS");
    store.load(nfhs);
    // The subtitle is looked up by its full text among the labels in the card, so the check does
    // not depend on the label's position. The page was open before the load, which shows that it
    // follows the switch.
    const QList<QLabel*> labels = view.convertCard()->findChildren<QLabel*>();
    const bool named = std::any_of(labels.cbegin(), labels.cend(), [](const QLabel* label) {
        return label->text() == QStringLiteral("Uses the conversion set selected in Preferences (NFHS published "
                                               "factors (High School))");
    });
    EXPECT_TRUE(named);
    // There is no fixture to clean up here. A failed EXPECT carries on to this line, but an ASSERT
    // added above would return early and leave the setting behind.
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

} // namespace
} // namespace conversion_view_test
} // namespace qvl
