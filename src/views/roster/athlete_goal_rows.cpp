/*
 * Builds the goal rows and keeps them level with the stored goals. Data runs in a loop: a control
 * in a row calls the model with the goal's id, and the store's databaseChanged signal then leads
 * to refresh(), which reads the athlete again and shows what is stored. refresh() compares goal
 * ids with row ids and calls rebuild() when they differ, so that afterwards row i stands for goal
 * i. The helpers in the inner namespace supply the choices, their titles and the remove icon.
 */
#include "views/roster/athlete_goal_rows.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "ui/time_field.h"
#include "views/meets/meet_form_controls.h"
#include "views/roster/athlete_editor_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace athlete_goal_rows {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// The combo boxes are filled in the order of these arrays, and positionOf() searches the same
// arrays, so a position found here is also the item's index in its box. Filling a box in another
// order would make refresh() show the wrong choice.
constexpr Course kCourses[] = {Course::scy, Course::scm, Course::lcm};
constexpr Stroke kStrokes[] = {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};

// The switch has no default label, so a compiler that checks switches can point out a course added
// later. The return after it covers a value outside the enumeration.
QString courseTitle(Course course)
{
    switch (course) {
    case Course::scy: return QStringLiteral("SCY");
    case Course::scm: return QStringLiteral("SCM");
    case Course::lcm: return QStringLiteral("LCM");
    }
    return QString();
}

QString strokeTitle(Stroke stroke)
{
    switch (stroke) {
    case Stroke::free: return QStringLiteral("Free");
    case Stroke::back: return QStringLiteral("Back");
    case Stroke::breast: return QStringLiteral("Breast");
    case Stroke::fly: return QStringLiteral("Fly");
    case Stroke::im: return QStringLiteral("IM");
    case Stroke::diving: return QStringLiteral("Diving");
    }
    return QString();
}

// A circle with a minus sign: the remove button of a goal.
QIcon minusCircle(const QColor& color, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents, so it is cleared before the circle is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.0, size / 12.0));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A pen paints half its width outside the shape, so an inset of one full pen width keeps the
    // ring inside the pixmap. For size 24 the pen is 2 wide and the box runs from 2 to 22, with
    // the ring's outer edge at 1. The minus sign then runs from 7.6 to 16.4.
    const double inset = pen.widthF();
    const QRectF box(inset, inset, size - 2 * inset, size - 2 * inset);
    painter.drawEllipse(box);
    painter.drawLine(QPointF(box.left() + box.width() * 0.28, box.center().y()),
                     QPointF(box.right() - box.width() * 0.28, box.center().y()));
    return QIcon(pixmap);
}

// Gives the index of the first equal element, or nullopt when there is none. In kStrokes, im is
// found at 4, while diving is not in the array and gives nullopt.
template <typename T, size_t N>
std::optional<int> positionOf(const T (&values)[N], T value)
{
    for (size_t i = 0; i < N; ++i) {
        if (values[i] == value)
            return int(i);
    }
    return std::nullopt;
}

} // namespace
} // namespace athlete_goal_rows

AthleteGoalsSection::AthleteGoalsSection(AthleteEditorModel& model, double zoom, QWidget* parent)
    : QWidget(parent), m_model(model), m_zoom(zoom)
{
    setObjectName(QStringLiteral("athleteGoals"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(athlete_goal_rows::px(6, zoom));
    // The rows have a layout of their own above the button's row, so rows appended by rebuild()
    // stay above "Add goal".
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(athlete_goal_rows::px(6, zoom));
    column->addLayout(m_rowsLayout);
    auto* addRow = new QHBoxLayout;
    m_add = new QPushButton(localized(QStringLiteral("Add goal")), this);
    m_add->setObjectName(QStringLiteral("addGoalButton"));
    // No row is made here; the new goal gets its row when refresh() finds an id that has none.
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addGoal(); });
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    column->addLayout(addRow);
    connect(&model.store(), &StoreFace::databaseChanged, this, &AthleteGoalsSection::refresh);
    // The first fill has to come after m_rowsLayout exists, because rebuild() adds the rows to it.
    refresh();
}

void AthleteGoalsSection::rebuild(const std::vector<QUuid>& ids)
{
    // Deleting the row's widget also deletes its child controls and takes it out of the layout.
    // The pointers left in m_rows are then dangling, so the list is cleared straight afterwards.
    for (Row& row : m_rows)
        delete row.widget;
    m_rows.clear();
    const QColor ink = palette().color(QPalette::ButtonText);
    for (const QUuid& id : ids) {
        Row row;
        row.goalID = id;
        row.widget = new QWidget(this);
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(athlete_goal_rows::px(6, m_zoom));
        row.course = new QComboBox(row.widget);
        // Each item carries the raw value as its data, and the title is for display alone. The
        // handler below reads the data back, so translating or rewording a title does not change
        // what is stored.
        for (Course course : athlete_goal_rows::kCourses)
            row.course->addItem(athlete_goal_rows::courseTitle(course), rawValue(course));
        row.course->setFixedWidth(athlete_goal_rows::px(80, m_zoom));
        row.stroke = new QComboBox(row.widget);
        for (Stroke stroke : athlete_goal_rows::kStrokes)
            row.stroke->addItem(localized(athlete_goal_rows::strokeTitle(stroke)), rawValue(stroke));
        row.stroke->setFixedWidth(athlete_goal_rows::px(90, m_zoom));
        row.distance = new SelectAllIntField(localized(QStringLiteral("Dist")), row.widget);
        row.distance->setFixedWidth(athlete_goal_rows::px(60, m_zoom));
        row.time = new TimeField(QString(), 90, row.widget);
        row.time->setZoom(m_zoom);
        row.best = new QLabel(row.widget);
        row.best->setTextFormat(Qt::PlainText);
        row.best->setFont(kit::font(kit::captionSize, m_zoom));
        kit::setTextColor(row.best, kit::secondaryText(palette()));
        row.remove = new QToolButton(row.widget);
        row.remove->setAutoRaise(true);
        row.remove->setIcon(athlete_goal_rows::minusCircle(ink, athlete_goal_rows::px(16, m_zoom)));
        row.remove->setIconSize(QSize(athlete_goal_rows::px(16, m_zoom), athlete_goal_rows::px(16, m_zoom)));
        row.remove->setToolTip(localized(QStringLiteral("Remove Goal")));
        line->addWidget(row.course);
        line->addWidget(row.stroke);
        line->addWidget(row.distance);
        line->addWidget(row.time);
        line->addWidget(row.best, 1);
        line->addWidget(row.remove);
        m_rowsLayout->addWidget(row.widget);

        // The handlers capture the box pointers and the goal's id by value, since the local row is
        // gone after this pass of the loop. Using the id instead of a row number ties an edit to
        // its goal whatever its position.
        QComboBox* course = row.course;
        QComboBox* stroke = row.stroke;
        // activated is sent for a choice made by the user, not when code sets the index, so
        // showing a goal does not write it back. Raw data that matches no course leaves the goal
        // as it is.
        connect(course, &QComboBox::activated, this, [this, id, course](int index) {
            if (const auto value = enumFromRaw<Course>(course->itemData(index).toString()))
                m_model.editGoal(id, [&](GoalTime& goal) { goal.course = *value; });
        });
        connect(stroke, &QComboBox::activated, this, [this, id, stroke](int index) {
            if (const auto value = enumFromRaw<Stroke>(stroke->itemData(index).toString()))
                m_model.editGoal(id, [&](GoalTime& goal) { goal.stroke = *value; });
        });
        connect(row.distance, &SelectAllIntField::valueEdited, this, [this, id](qint64 distance) {
            // The inner lambda refers to the handler's own argument, so editGoal() has to run it
            // before returning.
            m_model.editGoal(id, [&](GoalTime& goal) { goal.distance = distance; });
        });
        connect(row.time, &TimeField::secondsEdited, this, [this, id](double seconds) {
            m_model.editGoal(id, [&](GoalTime& goal) { goal.time = seconds; });
        });
        connect(row.remove, &QToolButton::clicked, this, [this, id] { m_model.removeGoal(id); });
        m_rows.push_back(row);
    }
}

void AthleteGoalsSection::refresh()
{
    // The goals are copied, so the list stays the same through the comparison, a possible rebuild
    // and the loop that shows the values.
    const std::vector<GoalTime> goals = m_model.athlete().goals;
    std::vector<QUuid> ids;
    ids.reserve(goals.size());
    for (const GoalTime& goal : goals)
        ids.push_back(goal.id);
    // Both number and order must agree. Rows a, b, c against goals a, b differ in size, and goals
    // b, a against rows a, b differ at index 0; either case rebuilds. A change of a goal's values
    // alone keeps the widgets, and with them focus and cursor.
    bool same = ids.size() == m_rows.size();
    for (size_t i = 0; same && i < ids.size(); ++i)
        same = ids[i] == m_rows[i].goalID;
    if (!same)
        rebuild(ids);
    for (size_t i = 0; i < goals.size(); ++i) {
        const GoalTime& goal = goals[i];
        Row& row = m_rows[i];
        // A diving goal read from a file shows no stroke until one is picked.
        showChoice(row.course, athlete_goal_rows::positionOf(athlete_goal_rows::kCourses, goal.course));
        showChoice(row.stroke, athlete_goal_rows::positionOf(athlete_goal_rows::kStrokes, goal.stroke));
        // A distance field with focus is left alone, so half-typed digits are not replaced.
        // Otherwise signals are blocked while the value is set, so that it cannot come back as an
        // edit.
        if (!row.distance->hasFocus() && row.distance->value() != goal.distance) {
            const QSignalBlocker block(row.distance);
            row.distance->setValue(goal.distance);
        }
        // A field whose own edit was stored unchanged already equals the goal, so it is not set
        // again while the user types.
        if (row.time->seconds() != goal.time)
            row.time->setSeconds(goal.time);
        // The best time can change through data outside the goal, so its text is worked out again
        // on each refresh, even when the rows were kept.
        const QString best = m_model.goalBestText(goal);
        if (row.best->text() != best)
            row.best->setText(best);
    }
}

} // namespace qvl
