#include "widget_test_support.h"

#include "platform/user_defaults.h"
#include "ui/field_problem.h"
#include "ui/select_all_fields.h"
#include "ui/time_field.h"
#include "ui/wheel_needs_focus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvl {
namespace fields_left_test {
namespace {

// One notch of the wheel, turned down over the middle of `target`.
void wheelDown(QWidget* target)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// What the window would say in its toast, for the length of one test.
struct Announced {
    QObject owner;
    QStringList said;
    Announced()
    {
        setFieldProblemAnnouncer(&owner, [this](const QString& why) { said << why; });
    }
};

} // namespace

// A wheel turned over a combo box, a spin box, a date field or a slider that
// does not have the focus scrolls the form they sit in and changes none of
// them; once one has the focus (a click, Tab), the wheel steps it. Scroll
// bars take the wheel as ever.
TEST(WheelNeedsFocus, AScrollOverAFormMovesTheFormNotItsValues)
{
    WheelNeedsFocus::install();
    ASSERT_TRUE(WheelNeedsFocus::isInstalled());
    QScrollArea area;
    area.resize(320, 220);
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    auto* combo = new QComboBox(form);
    combo->addItems({QStringLiteral("—"), QStringLiteral("Mixed"), QStringLiteral("Sprint")});
    auto* spin = new QSpinBox(form);
    spin->setValue(5);
    auto* date = new QDateEdit(QDate(2026, 6, 1), form);
    auto* slider = new QSlider(Qt::Horizontal, form);
    slider->setRange(0, 10);
    slider->setValue(3);
    auto* lead = new QLineEdit(form);
    layout->addWidget(lead);
    for (QWidget* w : std::initializer_list<QWidget*>{combo, spin, date, slider})
        layout->addWidget(w);
    layout->addSpacing(1500);
    area.setWidget(form);
    ASSERT_TRUE(test::showAndActivate(&area));
    lead->setFocus();
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    const struct {
        const char* name;
        QWidget* control;
        std::function<QString()> value;
        bool stepsWhenFocused; // a date field steps the section it is in
    } cases[] = {
        {"combo box", combo, [&] { return combo->currentText(); }, true},
        {"spin box", spin, [&] { return QString::number(spin->value()); }, true},
        {"date field", date, [&] { return date->date().toString(Qt::ISODate); }, false},
        {"slider", slider, [&] { return QString::number(slider->value()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->focusPolicy(), Qt::StrongFocus) << "the wheel alone would give it the focus";
        bar->setValue(0);
        const QString before = c.value();
        wheelDown(c.control);
        EXPECT_EQ(c.value(), before);
        EXPECT_GT(bar->value(), 0) << "the form did not scroll";

        if (!c.stepsWhenFocused)
            continue;
        c.control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(c.control->hasFocus());
        const int scrolled = bar->value();
        wheelDown(c.control);
        EXPECT_NE(c.value(), before) << "a focused control takes the wheel";
        EXPECT_EQ(bar->value(), scrolled);
        lead->setFocus();
    }

    // The scroll bar itself still scrolls.
    bar->setValue(0);
    wheelDown(bar);
    EXPECT_GT(bar->value(), 0);
}

// However a field with a typo is left (Return, Tab, a click elsewhere, its
// editor closing), the stored value stays and the field says why in the
// sentence Return gives; a left field shows the stored value, marked, and
// the window says it too. Typing over the mark takes it away.
TEST(FieldsLeftWithATypo, KeepTheValueShowItAndSaySo)
{
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("point"));
    enum class Leave { enter, tab, click, close };
    struct Made {
        std::unique_ptr<QWidget> owner; // the field's widget, closed with its editor
        QLineEdit* edit = nullptr;
        std::function<QString()> stored;
        QString shown; // the stored value as the field shows it
    };
    const struct {
        const char* name;
        std::function<Made(QWidget*)> make;
        const char* typo;
    } fields[] = {
        {"time field",
         [](QWidget* parent) {
             auto field = std::make_unique<TimeField>(QString(), 90, parent);
             field->setSeconds(62.5);
             TimeField* f = field.get();
             return Made{std::move(field), f->lineEdit(), [f] { return QString::number(f->seconds()); },
                         QStringLiteral("1:02.50")};
         },
         "2x.5q"},
        {"number field",
         [](QWidget* parent) {
             auto field = std::make_unique<SelectAllIntField>(QString(), parent);
             field->setValue(6);
             SelectAllIntField* f = field.get();
             return Made{std::move(field), f, [f] { return QString::number(f->value()); }, QStringLiteral("6")};
         },
         "8x"},
        {"decimal field",
         [](QWidget* parent) {
             auto field = std::make_unique<SelectAllDoubleField>(QString(), 2, parent);
             field->setValue(0.65);
             SelectAllDoubleField* f = field.get();
             return Made{std::move(field), f, [f] { return QString::number(f->value()); }, QStringLiteral("0.65")};
         },
         "0,6.5"},
    };
    for (const auto& field : fields) {
        QString enterSentence;
        for (const Leave leave : {Leave::enter, Leave::tab, Leave::click, Leave::close}) {
            SCOPED_TRACE(std::string(field.name) + " left by " + std::to_string(int(leave)));
            Announced announced;
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            Made made = field.make(&window);
            layout->addWidget(made.owner.get());
            auto* next = new QLineEdit(&window);
            layout->addWidget(next);
            ASSERT_TRUE(test::showAndActivate(&window));
            const QString stored = made.stored();
            made.edit->setFocus(Qt::TabFocusReason);
            test::processFor(10);
            made.edit->selectAll();
            test::typeText(QString::fromUtf8(field.typo));

            if (leave == Leave::enter) {
                test::press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                enterSentence = fieldProblem(made.edit);
                EXPECT_TRUE(enterSentence.contains(QString::fromUtf8(field.typo))) << enterSentence.toStdString();
                EXPECT_TRUE(enterSentence.contains(made.shown)) << enterSentence.toStdString();
                EXPECT_TRUE(announced.said.isEmpty()) << "Return says it at the field";
                EXPECT_EQ(made.stored(), stored);
                continue;
            }
            if (leave == Leave::tab)
                test::press(Qt::Key_Tab);
            else if (leave == Leave::click)
                next->setFocus(Qt::MouseFocusReason);
            else {
                // The editor closes: its window goes, then the field.
                window.hide();
                test::processFor(10);
                made.owner.reset();
            }
            test::processFor(10);
            ASSERT_FALSE(enterSentence.isEmpty());
            EXPECT_EQ(announced.said, QStringList{enterSentence});
            if (leave == Leave::close)
                continue;
            EXPECT_TRUE(next->hasFocus());
            EXPECT_EQ(made.stored(), stored);
            EXPECT_EQ(made.edit->text(), made.shown) << "a left field shows the stored value";
            EXPECT_EQ(fieldProblem(made.edit), enterSentence);

            // Back in the field, typing takes the mark away; a number puts it
            // right.
            made.edit->setFocus(Qt::TabFocusReason);
            made.edit->selectAll();
            test::typeText(QStringLiteral("7"));
            EXPECT_TRUE(fieldProblem(made.edit).isEmpty());
            next->setFocus(Qt::MouseFocusReason);
            EXPECT_NE(made.stored(), stored);
            EXPECT_TRUE(fieldProblem(made.edit).isEmpty());
        }
    }
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

} // namespace fields_left_test
} // namespace qvl
