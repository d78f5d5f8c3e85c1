/*
 * Builds the widgets of the workouts page and ties them to the two models. User input goes from a
 * widget signal straight to a model setter, which writes to the store; refresh() carries the
 * stored workout back into the widgets. The two directions must not feed each other, so the code
 * listens to signals sent for user input alone where Qt has them and blocks signals elsewhere
 * while it shows values. Set rows are bound to set IDs and are rebuilt when the list of IDs
 * changes, not when a value does.
 */
#include "views/training/workouts/workouts_view.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/field_text.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/select_all_fields.h"
#include "ui/symbol_icon.h"
#include "views/training/season/season_setup_form_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace workouts_view {
namespace {

void showNumber(SelectAllIntField* field, qint64 value)
{
    // The field's value changes only when it commits, so a refresh while a
    // number is being typed leaves the typing alone.
    if (field->value() == value)
        return;
    // A value set here comes from the store, so no signal of the field may carry it back as an
    // edit.
    const QSignalBlocker block(field);
    field->setValue(value);
}

void showData(QComboBox* picker, const QVariant& data)
{
    // findData() gives -1 for data that no item holds, and setCurrentIndex(-1) leaves the picker
    // without a choice. The stored value is not replaced by the first item.
    const QSignalBlocker block(picker);
    picker->setCurrentIndex(picker->findData(data));
}

// Button texts take "&" as a mnemonic mark.
QString buttonText(const QString& text)
{
    // Works on a copy because replace() changes the string in place. "A & B" becomes "A && B",
    // which a button draws as "A & B".
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace
} // namespace workouts_view

// ----- the editor --------------------------------------------------------------------------

WorkoutEditor::WorkoutEditor(StoreFace& store, const QUuid& workoutID, double zoom, QWidget* parent)
    : ListPageEditor(parent), m_model(store, workoutID), m_zoom(zoom)
{
    // The constructor creates and connects the widgets but puts no workout data in them; the
    // refresh() at its end does that. A new field therefore needs its widget and connection here
    // and its value in refresh().
    setObjectName(QStringLiteral("workoutEditor"));
    setFont(kit::font(kit::bodySize, zoom));
    QVBoxLayout* column = scrollingColumn(zoom);
    // The cards take the column's own widget as parent, so they scroll with it and Qt deletes them
    // with it.
    QWidget* content = column->parentWidget();

    // ----- the workout -----
    auto* header = new FormCard(QStringLiteral("Workout"), QString(), content);
    header->setZoom(zoom);
    column->addWidget(header);
    auto* fields = new QHBoxLayout;
    m_title = new QLineEdit(header);
    m_title->setObjectName(QStringLiteral("workoutTitleField"));
    m_title->setPlaceholderText(localized(QStringLiteral("Title")));
    m_date = new QDateEdit(header);
    m_date->setObjectName(QStringLiteral("workoutDatePicker"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(screenDateFormat());
    m_date->setAccessibleName(localized(QStringLiteral("Date")));
    m_course = new QComboBox(header);
    m_course->setObjectName(QStringLiteral("workoutCoursePicker"));
    // The course is kept as an int in the item data. refresh() must look it up as an int too, and
    // the handler below casts it back to Course.
    for (const auto& [text, course] : WorkoutEditorModel::courseChoices())
        m_course->addItem(text, int(course));
    m_group = new QComboBox(header);
    m_group->setObjectName(QStringLiteral("workoutGroupPicker"));
    m_group->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_coach = new QLineEdit(header);
    m_coach->setObjectName(QStringLiteral("workoutCoachField"));
    m_coach->setPlaceholderText(localized(QStringLiteral("Coach")));
    m_coach->setMaximumWidth(kit::zoomedPixels(160, zoom));
    auto* courseLabel = new QLabel(localized(QStringLiteral("Course")), header);
    courseLabel->setBuddy(m_course);
    auto* groupLabel = new QLabel(localized(QStringLiteral("Group")), header);
    groupLabel->setBuddy(m_group);
    fields->addWidget(m_title, 1);
    fields->addWidget(m_date);
    fields->addWidget(courseLabel);
    fields->addWidget(m_course);
    fields->addWidget(groupLabel);
    fields->addWidget(m_group);
    fields->addWidget(m_coach, 1);
    header->contentLayout()->addLayout(fields);
    m_total = new QLabel(header);
    m_total->setObjectName(QStringLiteral("workoutTotalLabel"));
    m_total->setFont(kit::font(kit::bodySize, zoom, QFont::DemiBold));
    header->contentLayout()->addWidget(m_total);
    // textEdited is sent for typing but not for setText(), so showing a stored title or coach does
    // not write it again.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setTitle(t); });
    connect(m_coach, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setCoach(t); });
    // dateChanged is also sent when code sets the date, unlike the signals used for the text
    // fields and pickers. refresh() has to block it, or showing a workout would write its day back
    // to the store.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setDay(day); });
    // activated is sent when the user picks an item, not when code changes the index, so refilling
    // or selecting in a picker makes no write.
    connect(m_course, &QComboBox::activated, this,
            [this] { m_model.setCourse(Course(m_course->currentData().toInt())); });
    connect(m_group, &QComboBox::activated, this, [this] { m_model.setGroup(m_group->currentData().toString()); });

    // ----- the sets -----
    auto* setsCard = new FormCard(QStringLiteral("Sets"), QString(), content);
    setsCard->setZoom(zoom);
    column->addWidget(setsCard);
    m_grid = new QWidget(setsCard);
    m_grid->setObjectName(QStringLiteral("workoutSetsGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(kit::zoomedPixels(6, zoom));
    m_gridLayout->setVerticalSpacing(kit::zoomedPixels(4, zoom));
    const QStringList headers{QStringLiteral("Reps"),     QStringLiteral("\u00d7"),        QStringLiteral("Dist"),
                              QStringLiteral("Stroke"),   QStringLiteral("Type"),          QStringLiteral("Interval"),
                              QStringLiteral("Description"), QString()};
    // The column order here must match the column numbers in rebuildRows(). The headers fill grid
    // row 0, and the last one is empty because it stands above the remove buttons.
    for (int c = 0; c < headers.size(); ++c) {
        auto* label = new QLabel(localized(headers[c]), m_grid);
        label->setFont(kit::font(kit::captionSize, zoom));
        kit::setTextColor(label, kit::secondaryText(label->palette()));
        m_gridLayout->addWidget(label, 0, c);
    }
    // Column 6 is the description, which takes the width the other columns leave over.
    m_gridLayout->setColumnStretch(6, 1);
    setsCard->contentLayout()->addWidget(m_grid);
    auto* addRow = new QHBoxLayout;
    m_addSet = new QPushButton(kit::symbol(QStringLiteral("plus"), palette().color(QPalette::ButtonText)),
                               localized(QStringLiteral("Add set")), setsCard);
    m_addSet->setObjectName(QStringLiteral("addSetButton"));
    // The click changes the store and adds no widgets itself. The new row appears at the next
    // refresh(), which sees one more set than there are rows.
    connect(m_addSet, &QPushButton::clicked, this, [this] { m_model.addSet(); });
    addRow->addWidget(m_addSet);
    addRow->addStretch(1);
    setsCard->contentLayout()->addLayout(addRow);

    // ----- the notes -----
    auto* notesCard = new FormCard(QStringLiteral("Notes"), QString(), content);
    notesCard->setZoom(zoom);
    column->addWidget(notesCard);
    m_notes = new QPlainTextEdit(notesCard);
    m_notes->setObjectName(QStringLiteral("workoutNotesEditor"));
    m_notes->setAccessibleName(localized(QStringLiteral("Notes")));
    m_notes->setFixedHeight(kit::zoomedPixels(70, zoom));
    notesCard->contentLayout()->addWidget(m_notes);
    // QPlainTextEdit has no signal for typing alone: textChanged is sent for setPlainText() as
    // well, so refresh() blocks it while it shows stored notes.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_model.setNotes(m_notes->toPlainText()); });

    // ----- applying the total -----
    auto* applyRow = new QHBoxLayout;
    // The button gets no text here, because its title names the total and the day; refresh() sets
    // it anew, together with the enabled state.
    m_apply = new QPushButton(content);
    m_apply->setObjectName(QStringLiteral("applyYardageButton"));
    connect(m_apply, &QPushButton::clicked, this, [this] { m_model.applyYardageToAttendance(); });
    applyRow->addWidget(m_apply);
    applyRow->addStretch(1);
    column->addLayout(applyRow);
    column->addStretch(1);
    // Must stay last: refresh() uses the widgets created above, and their pointers have no value
    // before that.
    refresh();
}

void WorkoutEditor::refreshGroups()
{
    const QList<std::pair<QString, QString>> choices = m_model.groupChoices();
    // The groups seldom differ between two refreshes, so the picker is refilled only when the
    // choices have changed. Otherwise a list the user has open would be emptied at each refresh.
    if (choices == m_groupChoices)
        return;
    m_groupChoices = choices;
    const QSignalBlocker block(m_group);
    // Clearing also drops the current choice. refresh() therefore selects the workout's group
    // after this method, not before.
    m_group->clear();
    for (const auto& [text, value] : choices)
        m_group->addItem(text, value);
}

// Replaces the whole grid below the headers with one row of empty controls for each set, in the
// given order. The values are left to showSet(), which refresh() calls for the rows afterwards.
void WorkoutEditor::rebuildRows(const std::vector<WorkoutSet>& sets)
{
    // A row's own remove button may be the caller: the old widgets go once
    // the event loop is back.
    for (QWidget* w : m_rowWidgets) {
        m_gridLayout->removeWidget(w);
        // Deletion waits for the event loop, so without hiding, the old controls would stay
        // visible among the new ones until then.
        w->hide();
        w->deleteLater();
    }
    // Both lists hold plain pointers to the widgets just given up, so they are emptied together
    // before new rows are added.
    m_rowWidgets.clear();
    m_rows.clear();
    const QFont small = kit::font(kit::smallControlSize, m_zoom);
    // Row 0 holds the headers, so the first set goes in row 1, the second in row 2.
    int r = 1;
    for (const WorkoutSet& set : sets) {
        // The handlers below capture this ID by value. The sets belong to the caller's local
        // workout, so a captured reference to one would be left dangling. An ID also still names
        // the right set after others are added or removed, which a row number would not.
        const QUuid id = set.id;
        SetRow row{id,
                   new SelectAllIntField(QString(), m_grid),
                   new SelectAllIntField(QString(), m_grid),
                   new QComboBox(m_grid),
                   new QComboBox(m_grid),
                   new QLineEdit(m_grid),
                   new QLineEdit(m_grid),
                   new QToolButton(m_grid)};
        row.reps->setAccessibleName(localized(QStringLiteral("Reps")));
        row.distance->setAccessibleName(localized(QStringLiteral("Dist")));
        row.reps->setFixedWidth(kit::zoomedPixels(54, m_zoom));
        row.distance->setFixedWidth(kit::zoomedPixels(64, m_zoom));
        // The shown text is also the item's data, so showData() finds a stroke by its stored text.
        for (const QString& stroke : WorkoutEditorModel::strokeChoices())
            row.stroke->addItem(stroke, stroke);
        for (const auto& [text, value] : WorkoutEditorModel::workTypeChoices())
            row.workType->addItem(text, value);
        row.interval->setPlaceholderText(QStringLiteral("1:30"));
        row.interval->setFixedWidth(kit::zoomedPixels(70, m_zoom));
        row.description->setPlaceholderText(localized(QStringLiteral("descend 1-4\u2026")));
        row.remove->setIcon(kit::symbol(QStringLiteral("minus.circle"), palette().color(QPalette::ButtonText)));
        row.remove->setAutoRaise(true);
        row.remove->setAccessibleName(localized(QStringLiteral("Remove set")));
        for (QWidget* w : std::initializer_list<QWidget*>{row.reps, row.distance, row.stroke, row.workType,
                                                          row.interval, row.description})
            w->setFont(small);
        // The "×" label is not part of SetRow, as nothing needs to reach it later, but it must go
        // into m_rowWidgets. Otherwise a rebuild would leave it behind in the grid.
        auto* times = new QLabel(QStringLiteral("\u00d7"), m_grid);
        m_rowWidgets.insert(m_rowWidgets.end(), {row.reps, times, row.distance, row.stroke, row.workType, row.interval,
                                                 row.description, row.remove});
        m_gridLayout->addWidget(row.reps, r, 0);
        m_gridLayout->addWidget(times, r, 1);
        m_gridLayout->addWidget(row.distance, r, 2);
        m_gridLayout->addWidget(row.stroke, r, 3);
        m_gridLayout->addWidget(row.workType, r, 4);
        m_gridLayout->addWidget(row.interval, r, 5);
        m_gridLayout->addWidget(row.description, r, 6);
        m_gridLayout->addWidget(row.remove, r, 7);
        connect(row.reps, &SelectAllIntField::valueEdited, this, [this, id](qint64 v) { m_model.setReps(id, v); });
        connect(row.distance, &SelectAllIntField::valueEdited, this,
                [this, id](qint64 v) { m_model.setDistance(id, v); });
        // The pointer is copied for the capture because `row` ends with this pass of the loop,
        // while the combo box lives on in the grid.
        QComboBox* stroke = row.stroke;
        connect(stroke, &QComboBox::activated, this,
                [this, id, stroke] { m_model.setStroke(id, stroke->currentData().toString()); });
        QComboBox* type = row.workType;
        connect(type, &QComboBox::activated, this,
                [this, id, type] { m_model.setWorkType(id, type->currentData().toString()); });
        connect(row.interval, &QLineEdit::textEdited, this, [this, id](const QString& t) { m_model.setInterval(id, t); });
        connect(row.description, &QLineEdit::textEdited, this,
                [this, id](const QString& t) { m_model.setDescription(id, t); });
        connect(row.remove, &QToolButton::clicked, this, [this, id] { m_model.removeSet(id); });
        m_rows.push_back(row);
        ++r;
    }
}

void WorkoutEditor::showSet(const SetRow& row, const WorkoutSet& set)
{
    // Changes the contents of existing controls and creates none, so an edit to a value leaves the
    // row's widgets, and with them the keyboard focus, in place.
    workouts_view::showNumber(row.reps, set.reps);
    workouts_view::showNumber(row.distance, set.distance);
    // A stroke that is none of the choices shows no choice and stays stored.
    workouts_view::showData(row.stroke, set.stroke);
    workouts_view::showData(row.workType, set.workType);
    showStoredText(row.interval, set.interval);
    showStoredText(row.description, set.description);
}

void WorkoutEditor::refresh()
{
    // One copy serves the whole refresh, so header, rows and total show the same state. For a
    // workout that is gone this is a blank one without sets: the rows go away and the apply button
    // is disabled.
    const Workout workout = m_model.workout();
    showStoredText(m_title, workout.title);
    {
        const QSignalBlocker block(m_date);
        m_date->setDate(SeasonSetupFormModel::shownDay(workout.date));
    }
    workouts_view::showData(m_course, int(workout.course));
    refreshGroups();
    workouts_view::showData(m_group, workout.group);
    showStoredText(m_coach, workout.coach);
    m_total->setText(WorkoutEditorModel::totalLine(workout));

    // Rows are kept when the IDs agree in number and order. With rows A, B and stored sets A, B, C
    // the sizes differ, and with stored sets B, A the first comparison fails; both lead to a
    // rebuild. A changed distance in B leaves the rows as they are.
    bool sameRows = m_rows.size() == workout.sets.size();
    for (size_t i = 0; sameRows && i < m_rows.size(); ++i)
        sameRows = m_rows[i].id == workout.sets[i].id;
    if (!sameRows)
        rebuildRows(workout.sets);
    // Past the check above, rows and sets have the same length and order, so one index serves
    // both.
    for (size_t i = 0; i < m_rows.size(); ++i)
        showSet(m_rows[i], workout.sets[i]);

    // setPlainText() moves the cursor to the start and clears the field's undo history. Notes just
    // typed come back from the store equal, so the comparison keeps them untouched while the user
    // writes.
    if (m_notes->toPlainText() != workout.notes) {
        const QSignalBlocker block(m_notes);
        m_notes->setPlainText(workout.notes);
    }
    m_apply->setText(workouts_view::buttonText(WorkoutEditorModel::applyTitle(workout)));
    m_apply->setEnabled(m_model.canApply());
}

// ----- the page ----------------------------------------------------------------------------

WorkoutsView::WorkoutsView(const PageEnvironment& environment) : WorkoutsView(environment.store) { }

WorkoutsView::WorkoutsView(StoreFace& store, QWidget* parent)
    : ListPageFrame({QStringLiteral("workoutsView"), QStringLiteral("workoutsListColumn"), QStringLiteral("workoutsList"),
                     QStringLiteral("workoutsBottomBar"), 6, 300},
                    {QStringLiteral("figure.pool.swim"), &WorkoutsPageModel::emptyTitle,
                     &WorkoutsPageModel::emptyMessage, QStringLiteral("addWorkoutButton"),
                     QStringLiteral("duplicateWorkoutsButton"), QStringLiteral("deleteWorkoutsButton")},
                    m_model, parent, recordPlugs<WorkoutEditor>(m_model, &WorkoutsPageModel::shownWorkouts)),
      m_model(store)
{
    // Base classes are constructed before members, so ListPageFrame receives m_model as a
    // reference before the model's own constructor has run. Work that needs the model waits for
    // this call, where both are complete.
    start();
}

} // namespace qvl
