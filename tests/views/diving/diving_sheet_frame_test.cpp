// The frame the dive sheet and the score sheet share: rows kept by index as
// the sheet grows and shrinks, the tint of the current row and the code
// field's capitals.

#include "views/diving/diving_sheet_frame.h"

#include "ui/flow_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qvl {
namespace diving_sheet_frame_test {
namespace {

void type(QWidget* field, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

struct RowView {
    QWidget* row = nullptr;
};

QUuid rowID(qint64 index)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(index + 1, 12, 10, QLatin1Char('0')));
}

class Frame : public DivingSheetFrame {
public:
    Frame()
    {
        host = new QWidget(content());
        layout = new QVBoxLayout(host);
        column()->addWidget(host);
    }
    void refresh() override { ++refreshes; }

    void fit(size_t count)
    {
        fitRows(rows, count, layout, [this](qint64 index) {
            made.push_back(index);
            RowView view;
            view.row = new QWidget(host);
            view.row->setObjectName(QStringLiteral("testRow"));
            return view;
        });
    }
    void tint() { tintCurrentRow(rows, QStringLiteral("testRow"), rowID); }
    QLineEdit* codeField(std::vector<QString>* edits)
    {
        return makeCodeField(host, {rowID(0), 1}, 1.0, [edits](const QString& text) { edits->push_back(text); });
    }

    QWidget* host;
    QVBoxLayout* layout;
    std::vector<RowView> rows;
    std::vector<qint64> made;
    int refreshes = 0;
};

TEST(DivingSheetFrame, RowsAreKeptByIndexAsTheSheetGrowsAndShrinks)
{
    Frame frame;
    frame.fit(3);
    EXPECT_EQ(frame.made, (std::vector<qint64>{0, 1, 2}));
    ASSERT_EQ(frame.rows.size(), 3u);
    EXPECT_EQ(frame.layout->count(), 3);
    const QPointer<QWidget> first = frame.rows[0].row;
    const QPointer<QWidget> last = frame.rows[2].row;

    frame.fit(2);
    ASSERT_EQ(frame.rows.size(), 2u);
    EXPECT_EQ(frame.rows[0].row, first.data()); // the rows kept are the same widgets
    // The row that went is hidden at once and deleted once the event that
    // asked for it is over (a cell of it may have asked).
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isHidden());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(last);

    frame.fit(4);
    EXPECT_EQ(frame.made, (std::vector<qint64>{0, 1, 2, 2, 3}));
    EXPECT_EQ(frame.rows.size(), 4u);
    frame.fit(0);
    EXPECT_TRUE(frame.rows.empty());
}

TEST(DivingSheetFrame, OnlyTheCurrentRowIsTinted)
{
    Frame frame;
    frame.fit(3);
    frame.tint();
    for (const RowView& view : frame.rows)
        EXPECT_TRUE(view.row->styleSheet().isEmpty());
    frame.flowContext()->move({rowID(1), 0}, FlowCellKind::text);
    frame.tint();
    EXPECT_TRUE(frame.rows[0].row->styleSheet().isEmpty());
    EXPECT_TRUE(frame.rows[1].row->styleSheet().contains(QStringLiteral("QWidget#testRow")));
    EXPECT_TRUE(frame.rows[2].row->styleSheet().isEmpty());
    // A cell of no row (the sheet's own fields) tints nothing.
    frame.flowContext()->move({QUuid::createUuid(), 0}, FlowCellKind::text);
    frame.tint();
    for (const RowView& view : frame.rows)
        EXPECT_TRUE(view.row->styleSheet().isEmpty());
}

TEST(DivingSheetFrame, TheCodeFieldShowsCapitalsAndKeepsTheCursor)
{
    Frame frame;
    std::vector<QString> edits;
    QLineEdit* field = frame.codeField(&edits);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("401B"));
    field->setText(QStringLiteral("41B"));
    field->setCursorPosition(1);
    // The user types "0" after the "4", then "c": each edit goes on as typed.
    type(field, Qt::Key_0, QStringLiteral("0"));
    type(field, Qt::Key_C, QStringLiteral("c"));
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0], QStringLiteral("401B"));
    EXPECT_EQ(edits[1], QStringLiteral("40c1B"));
    EXPECT_EQ(field->text(), QStringLiteral("40C1B"));
    EXPECT_EQ(field->cursorPosition(), 3);
    // Text set by the program is no edit.
    field->setText(QStringLiteral("x"));
    EXPECT_EQ(edits.size(), 2u);
}

} // namespace
} // namespace diving_sheet_frame_test
} // namespace qvl
