/*
 * Builds the page where a pool, its lane assignments and its practice groups are set up.
 * FacilityGroupSetupView puts two cards and the groups panel in a splitter and lays them side by
 * side or stacked, depending on its width. An edit goes from a control's signal to that control's
 * model, and the store's change signals bring the cards back through refresh(). Refreshing writes
 * model values into the controls with their signals blocked, so that filling a control is not
 * taken for an edit. Replaced rows are deleted later, because the signal that led to their
 * replacement may come from one of them.
 */
#include "views/training/pool/facility_group_setup_view.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/field_problem.h"
#include "ui/form_card.h"
#include "ui/inactive_tag.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/training/common/practice_pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace qvl {

namespace facility_group_setup_view {
namespace {

// A stepper shows a stored value outside its range as it is (a count typed
// elsewhere or read from a file) instead of clamping it and writing it back.
void showStepperValue(QSpinBox* box, qint64 value, int low, int high)
{
    // Both setRange and setValue can emit valueChanged, and the steppers' handlers write to the
    // model. Blocking the signals keeps the mere display of a value from becoming an edit.
    const QSignalBlocker block(box);
    // The value is narrowed to what an int can hold while it is still 64 bits wide; casting first
    // could turn a huge count into an unrelated number. A stored 3,000,000,000 is shown as
    // 2,147,483,647.
    const int shown = int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // The range is widened just as far as the value needs, and starts again from low and high on
    // each call. With limits of 1 and 10, a stored 14 gives the range 1 to 14; a later 6 brings it
    // back to 1 to 10.
    box->setRange(std::min(low, shown), std::max(high, shown));
    if (box->value() != shown)
        box->setValue(shown);
}

QSpinBox* stepper(const QString& prefix, const QString& suffix, QWidget* parent)
{
    // No range is set here. The box has Qt's default of 0 to 99 until a refresh() passes it to
    // showStepperValue, so a new stepper needs that call before it is used.
    auto* box = new QSpinBox(parent);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    // Without keyboard tracking, valueChanged waits until the typing is finished, by Enter or by
    // leaving the box. With it, typing 12 would first write a 1 to the model.
    box->setKeyboardTracking(false);
    return box;
}

QLabel* captionLine(double zoom, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

void discardLater(QWidget* widget)
{
    // Callers pass on what QLayoutItem::widget() returns, which is null for a spacer.
    if (!widget)
        return;
    // Deletion waits for the event loop, so the widget is hidden now; otherwise the old row could
    // still be seen next to the new ones.
    widget->hide();
    widget->deleteLater();
}

QString menuText(QString text)
{
    // In menu text a single & marks a shortcut letter and is not drawn. A title such as "Sprint &
    // Distance" is passed on as "Sprint && Distance" and reads as it was typed. The parameter is a
    // copy because replace() changes the string in place.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void fillGroups(QComboBox* picker)
{
    // The enum value is stored as item data, so pickers are set with findData and read with
    // currentData. Neither the order of the items nor their localized titles matter to what is
    // saved.
    for (const auto& c : EnumTraits<TrainingGroup>::cases)
        picker->addItem(localized(QString::fromLatin1(c.raw.data(), qsizetype(c.raw.size()))), int(c.value));
}

} // namespace
} // namespace facility_group_setup_view

// ----- the pool card ---------------------------------------------------------------------

FacilitySetupPoolCard::FacilitySetupPoolCard(StoreFace& store, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store)
{
    setObjectName(QStringLiteral("practicePoolCard"));
    setFont(kit::font(kit::bodySize, zoom));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FormCard(QStringLiteral("Practice pool"),
                              QStringLiteral("Used by the practice generator and new season plans."), this);
    card->setZoom(zoom);
    outer->addWidget(card);
    QVBoxLayout* content = card->contentLayout();
    // The given width covers the label and the field together: the field gets what the label
    // leaves. If 340 comes to 340 pixels and the label needs 60, the field is 280 wide, so rows of
    // the same width line up at their right end whatever the label's length.
    const auto labelled = [&](const QString& label, QWidget* field, double width) {
        auto* row = new QHBoxLayout;
        auto* name = new QLabel(localized(label), card);
        row->addWidget(name);
        field->setFixedWidth(kit::zoomedPixels(width, zoom) - name->sizeHint().width());
        row->addWidget(field);
        row->addStretch(1);
        content->addLayout(row);
    };
    m_facility = new QComboBox(card);
    m_facility->setObjectName(QStringLiteral("poolFacilityPicker"));
    labelled(QStringLiteral("Facility"), m_facility, 340);
    // activated is emitted for a choice made by the user and not for setCurrentIndex. The index is
    // looked up in m_options, the list the picker was last filled from, so it has to be kept in
    // step with the items.
    connect(m_facility, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            m_model.linkFacility(m_options[index].id);
    });
    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("poolNameField"));
    labelled(QStringLiteral("Pool name"), m_name, 340);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setFacilityName(text); });
    m_course = new QComboBox(card);
    m_course->setObjectName(QStringLiteral("poolCoursePicker"));
    for (const auto& [title, course] : PoolCardModel::courseOptions())
        m_course->addItem(title, int(course));
    labelled(QStringLiteral("Course"), m_course, 260);
    connect(m_course, &QComboBox::activated, this,
            [this] { m_model.setCourse(PoolCourse(m_course->currentData().toInt())); });

    auto* steppers = new QHBoxLayout;
    m_lanes = facility_group_setup_view::stepper(localized(QStringLiteral("Lanes: ")), QString(), card);
    m_lanes->setObjectName(QStringLiteral("poolLanesStepper"));
    m_swimmers = facility_group_setup_view::stepper(localized(QStringLiteral("Swimmers: ")), QString(), card);
    m_swimmers->setObjectName(QStringLiteral("poolSwimmersStepper"));
    steppers->addWidget(m_lanes);
    steppers->addWidget(m_swimmers);
    steppers->addStretch(1);
    content->addLayout(steppers);
    connect(m_lanes, &QSpinBox::valueChanged, this, [this](int value) { m_model.setTotalLanes(value); });
    connect(m_swimmers, &QSpinBox::valueChanged, this, [this](int value) { m_model.setSwimmerCount(value); });

    m_summary = facility_group_setup_view::captionLine(zoom, card);
    m_summary->setObjectName(QStringLiteral("poolSummaryLine"));
    content->addWidget(m_summary);
    // The controls have no values until this call, so it comes after the last of them has been
    // made.
    refresh();
}

void FacilitySetupPoolCard::refresh()
{
    const FacilitySetup setup = m_model.setup();
    const QList<PoolCardModel::FacilityOption> options = m_model.facilityOptions();
    {
        const QSignalBlocker block(m_facility);
        // The picker is filled again only when the list differs. m_options and the items are
        // replaced together, so that an index means the same facility in both.
        if (options != m_options) {
            m_options = options;
            m_facility->clear();
            for (const PoolCardModel::FacilityOption& option : options)
                m_facility->addItem(option.title);
        }
        // Set on each refresh, not just after refilling: clear() drops the selection, and another
        // facility can be selected while the list stays the same. An index of -1 leaves nothing
        // selected.
        m_facility->setCurrentIndex(m_model.selectedFacilityOption());
    }
    // setText moves the cursor to the end and drops the undo history. Leaving an equal text alone
    // lets the user go on typing in the middle of the name while their own edits come back from
    // the store.
    if (m_name->text() != setup.facilityName) {
        const QSignalBlocker block(m_name);
        m_name->setText(setup.facilityName);
    }
    {
        const QSignalBlocker block(m_course);
        // findData gives -1 for a course that is not among the options, and the picker then shows
        // no choice instead of a wrong one.
        m_course->setCurrentIndex(m_course->findData(int(setup.course)));
    }
    facility_group_setup_view::showStepperValue(m_lanes, setup.totalLanes, PoolCardModel::minLanes, PoolCardModel::maxLanes);
    facility_group_setup_view::showStepperValue(m_swimmers, setup.defaultSwimmerCount, PoolCardModel::minSwimmers, PoolCardModel::maxSwimmers);
    m_summary->setText(m_model.crowdingSummary());
}

// ----- the lanes card --------------------------------------------------------------------

FacilitySetupLanesCard::FacilitySetupLanesCard(StoreFace& store, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store), m_zoom(zoom)
{
    setObjectName(QStringLiteral("laneAssignmentsCard"));
    setFont(kit::font(kit::bodySize, zoom));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new FormCard(QStringLiteral("Lane assignments"),
                              QStringLiteral("Assign lanes to training groups to let the season planner split "
                                             "practices by group. Leave empty for one group."),
                              this);
    card->setZoom(zoom);
    outer->addWidget(card);
    QVBoxLayout* content = card->contentLayout();
    m_singleLine = facility_group_setup_view::captionLine(zoom, card);
    content->addWidget(m_singleLine);
    m_rowsHolder = new QWidget(card);
    m_rows = new QVBoxLayout(m_rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    content->addWidget(m_rowsHolder);

    auto* buttons = new QHBoxLayout;
    const QColor ink = palette().color(QPalette::ButtonText);
    // The button is made without a title because the title comes from the model and can change;
    // refresh() sets it.
    m_assign = new QPushButton(kit::symbol(QStringLiteral("rectangle.split.3x1"), ink), QString(), card);
    m_assign->setObjectName(QStringLiteral("assignEveryLaneButton"));
    m_add = new QPushButton(kit::symbol(QStringLiteral("plus"), ink), localized(QStringLiteral("Add lane")), card);
    m_add->setObjectName(QStringLiteral("addLaneButton"));
    m_evenOut = new QPushButton(localized(QStringLiteral("Even out swimmers")), card);
    m_evenOut->setObjectName(QStringLiteral("evenOutButton"));
    m_single = new QPushButton(localized(QStringLiteral("Single group")), card);
    m_single->setObjectName(QStringLiteral("singleGroupButton"));
    // Two lines of two: in one line the four make the pool column wider than
    // a laptop's window leaves it beside the groups.
    for (QPushButton* button : {m_assign, m_add})
        buttons->addWidget(button);
    buttons->addStretch(1);
    content->addLayout(buttons);
    auto* groupButtons = new QHBoxLayout;
    for (QPushButton* button : {m_evenOut, m_single})
        groupButtons->addWidget(button);
    groupButtons->addStretch(1);
    content->addLayout(groupButtons);
    connect(m_assign, &QPushButton::clicked, this, [this] { m_model.assignEveryLane(); });
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addLane(); });
    connect(m_evenOut, &QPushButton::clicked, this, [this] { m_model.evenOutSwimmers(); });
    connect(m_single, &QPushButton::clicked, this, [this] { m_model.clearLaneGroups(); });
    m_groupsLine = facility_group_setup_view::captionLine(zoom, card);
    content->addWidget(m_groupsLine);
    refresh();
}

int FacilitySetupLanesCard::rowCount() const
{
    return int(m_rowWidgets.size());
}

// Makes one row for each lane in the given order and fills m_rowWidgets and m_shownIDs in
// parallel. The rows get no values here: refresh() writes them straight afterwards with signals
// blocked, so building a row stores nothing.
void FacilitySetupLanesCard::rebuildRows(const std::vector<LaneAssignment>& lanes)
{
    // The row whose control is being used may be among them: it goes once
    // its signal has returned.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        facility_group_setup_view::discardLater(item->widget());
        // takeAt hands the layout item over to the caller, and deleting the item does not delete
        // the widget it holds. That is why the two are disposed of separately.
        delete item;
    }
    m_rowWidgets.clear();
    m_shownIDs.clear();
    for (const LaneAssignment& lane : lanes) {
        // The handlers below keep this copy of the id. The list of lanes is gone when refresh()
        // returns, and a row's position says nothing lasting about which lane it shows.
        const QUuid id = lane.id;
        auto* row = new QWidget(m_rowsHolder);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        RowWidgets widgets;
        widgets.lane = facility_group_setup_view::stepper(localized(QStringLiteral("Lane ")), QString(), row);
        widgets.lane->setFixedWidth(kit::zoomedPixels(110, m_zoom));
        widgets.group = new QComboBox(row);
        widgets.group->setAccessibleName(localized(QStringLiteral("Group")));
        facility_group_setup_view::fillGroups(widgets.group);
        widgets.group->setFixedWidth(kit::zoomedPixels(140, m_zoom));
        widgets.swimmers = facility_group_setup_view::stepper(QString(), localized(QStringLiteral(" swimmers")), row);
        widgets.swimmers->setFixedWidth(kit::zoomedPixels(140, m_zoom));
        auto* remove = new QToolButton(row);
        remove->setIcon(kit::symbol(QStringLiteral("minus.circle"), palette().color(QPalette::ButtonText)));
        remove->setAutoRaise(true);
        remove->setAccessibleName(localized(QStringLiteral("Remove lane")));
        layout->addWidget(widgets.lane);
        layout->addWidget(widgets.group);
        layout->addWidget(widgets.swimmers);
        layout->addStretch(1);
        layout->addWidget(remove);
        m_rows->addWidget(row);
        // Each edit reads the lane afresh, changes one field and writes the whole lane back. A
        // lane captured when the row was built would undo what the row's other controls have
        // written since.
        connect(widgets.lane, &QSpinBox::valueChanged, this, [this, id](int value) {
            LaneAssignment next = m_model.lane(id);
            next.laneNumber = value;
            m_model.writeLane(next);
        });
        // RowWidgets is local to this pass of the loop, so the handler captures the picker's
        // pointer by value.
        QComboBox* group = widgets.group;
        connect(group, &QComboBox::activated, this, [this, id, group] {
            LaneAssignment next = m_model.lane(id);
            next.group = TrainingGroup(group->currentData().toInt());
            m_model.writeLane(next);
        });
        connect(widgets.swimmers, &QSpinBox::valueChanged, this, [this, id](int value) {
            LaneAssignment next = m_model.lane(id);
            next.swimmerCount = value;
            m_model.writeLane(next);
        });
        connect(remove, &QToolButton::clicked, this, [this, id] { m_model.removeLane(id); });
        m_rowWidgets.push_back(widgets);
        m_shownIDs.push_back(id);
    }
}

void FacilitySetupLanesCard::refresh()
{
    // The rows follow this order. An edit that moves a lane within it changes the list of ids, and
    // so leads to new rows even though no lane was added or removed.
    const std::vector<LaneAssignment> lanes = m_model.sortedAssignments();
    std::vector<QUuid> ids;
    for (const LaneAssignment& lane : lanes)
        ids.push_back(lane.id);
    // Rows are made again only when lanes come, go or re-sort, so that a
    // stepper being clicked keeps its focus.
    if (ids != m_shownIDs)
        rebuildRows(lanes);
    // From here on row i belongs to lanes[i]: either the ids matched m_shownIDs in the same order,
    // or the rows have just been built from this list.
    for (size_t i = 0; i < lanes.size(); ++i) {
        const LaneAssignment& lane = lanes[i];
        const RowWidgets& w = m_rowWidgets[i];
        facility_group_setup_view::showStepperValue(w.lane, lane.laneNumber, LanesCardModel::minLaneNumber, LanesCardModel::maxLaneNumber);
        // The accessible names contain the current numbers, so they are set with each refresh and
        // not once when the row is made.
        w.lane->setAccessibleName(LanesCardModel::laneLabel(lane.laneNumber));
        {
            const QSignalBlocker block(w.group);
            w.group->setCurrentIndex(w.group->findData(int(lane.group)));
        }
        facility_group_setup_view::showStepperValue(w.swimmers, lane.swimmerCount, LanesCardModel::minLaneSwimmers,
                         LanesCardModel::maxLaneSwimmers);
        w.swimmers->setAccessibleName(LanesCardModel::swimmersLabel(lane.swimmerCount));
    }
    const bool any = m_model.hasAssignments();
    m_singleLine->setText(m_model.singleGroupLine());
    // The two captions take turns: the single group line shows while there are no assignments, the
    // groups in use line as soon as there is one.
    m_singleLine->setVisible(!any);
    m_groupsLine->setText(m_model.groupsInUseLine());
    m_groupsLine->setVisible(any);
    m_assign->setText(m_model.assignButtonTitle());
    m_evenOut->setEnabled(any);
    m_single->setEnabled(any);
}

// ----- the group editor ------------------------------------------------------------------

PracticeGroupEditor::PracticeGroupEditor(StoreFace& store, const QUuid& groupID, double zoom, QWidget* parent)
    : ListPageEditor(parent), m_model(store, groupID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("practiceGroupEditor"));
    setFont(kit::font(kit::bodySize, zoom));
    auto* column = new QVBoxLayout(this);
    const int inset = kit::zoomedPixels(12, zoom);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(kit::zoomedPixels(8, zoom));

    auto* first = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("groupNameField"));
    m_name->setPlaceholderText(localized(QStringLiteral("Group name")));
    m_name->setAccessibleName(localized(QStringLiteral("Group name")));
    m_name->setFixedWidth(kit::zoomedPixels(220, zoom));
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A blank name is not stored: the field says why until a name is
        // typed, and shows the stored name again once left.
        const bool blank = text.trimmed().isEmpty();
        if (!blank)
            m_model.setName(text);
        showFieldProblem(m_name, blank ? localized(QStringLiteral("A group needs a name.")) : QString());
    });
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes after ordinary edits, whose text has already been stored by
        // the handler above. The field needs its stored name back only when a blank one was turned
        // down, which the shown problem tells.
        if (fieldProblem(m_name).isEmpty())
            return;
        showFieldProblem(m_name, QString());
        const QSignalBlocker block(m_name);
        m_name->setText(m_model.group().name);
    });
    first->addWidget(m_name);
    auto* plansLabel = new QLabel(localized(QStringLiteral("Plans as")), this);
    m_plansAs = new QComboBox(this);
    m_plansAs->setObjectName(QStringLiteral("plansAsPicker"));
    facility_group_setup_view::fillGroups(m_plansAs);
    m_plansAs->setMinimumWidth(kit::zoomedPixels(200, zoom) - plansLabel->sizeHint().width());
    connect(m_plansAs, &QComboBox::activated, this,
            [this] { m_model.setCanonicalGroup(TrainingGroup(m_plansAs->currentData().toInt())); });
    first->addWidget(plansLabel);
    first->addWidget(m_plansAs);
    first->addStretch(1);
    column->addLayout(first);

    // The two lambdas go to the model each time they are called, so the picker works on the group
    // as it is stored at that moment and not on one captured at construction. The weekday toggles
    // below are bound in the same way.
    m_team = new PracticeTeamPicker(
        store, localized(QStringLiteral("Team")),
        ValueBinding<std::optional<QUuid>>{[this] { return m_model.group().teamID; },
                                           [this](const std::optional<QUuid>& id) { m_model.setTeamID(id); }},
        localized(QStringLiteral("Any team")), this);
    m_team->setMinimumWidth(kit::zoomedPixels(320, zoom));
    column->addWidget(m_team, 0, Qt::AlignLeft);

    auto* days = new QHBoxLayout;
    days->addWidget(new QLabel(localized(QStringLiteral("Splits off on")), this));
    m_days = new PracticeWeekdayToggles(
        ValueBinding<std::set<DayOfWeek>>{[this] { return m_model.group().splitDays; },
                                          [this](const std::set<DayOfWeek>& d) { m_model.setSplitDays(d); }},
        this);
    days->addWidget(m_days);
    days->addStretch(1);
    column->addLayout(days);
    column->addWidget(kit::divider(Qt::Horizontal, this));

    auto* header = new QHBoxLayout;
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("groupAthletesHeader"));
    m_header->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    header->addWidget(m_header);
    header->addStretch(1);
    m_rosterMenu = new QToolButton(this);
    m_rosterMenu->setObjectName(QStringLiteral("addRosterGroupMenu"));
    m_rosterMenu->setText(localized(QStringLiteral("Add roster group")));
    m_rosterMenu->setPopupMode(QToolButton::InstantPopup);
    m_rosterMenu->setMinimumWidth(kit::zoomedPixels(150, zoom));
    auto* menu = new QMenu(m_rosterMenu);
    m_rosterMenu->setMenu(menu);
    // The menu is filled each time it opens, so it lists the codes of that moment and refresh()
    // need not touch it. clear() also deletes the actions of the last opening, which belong to the
    // menu.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const Code& code : m_model.rosterGroupCodes()) {
            // Copied for the action's handler, which runs after this loop and its list of codes
            // are gone.
            const QString value = code.code;
            menu->addAction(facility_group_setup_view::menuText(PracticeGroupEditorModel::rosterGroupItemTitle(value)), this,
                            [this, value] { m_model.addRosterGroup(value); });
        }
    });
    header->addWidget(m_rosterMenu);
    m_clear = new QPushButton(localized(QStringLiteral("Clear")), this);
    m_clear->setObjectName(QStringLiteral("clearGroupAthletesButton"));
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.clear(); });
    header->addWidget(m_clear);
    column->addLayout(header);

    auto* filters = new QHBoxLayout;
    m_search = new SearchField(localized(QStringLiteral("Athlete name")), this);
    m_search->setZoom(zoom);
    // The search text and the members filter are kept in the model, which applies them when asked
    // for the visible athletes. Changing one lists the athletes again without refreshing the rest
    // of the editor.
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_model.search = text;
        refreshAthletes();
    });
    filters->addWidget(m_search, 1);
    m_membersOnly = new QCheckBox(localized(QStringLiteral("Members only")), this);
    m_membersOnly->setObjectName(QStringLiteral("membersOnlySwitch"));
    connect(m_membersOnly, &QCheckBox::toggled, this, [this](bool on) {
        m_model.membersOnly = on;
        refreshAthletes();
    });
    filters->addWidget(m_membersOnly);
    column->addLayout(filters);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_athletes = new QWidget(scroll);
    m_athleteRows = new QVBoxLayout(m_athletes);
    m_athleteRows->setContentsMargins(0, 0, 0, 0);
    m_athleteRows->setSpacing(kit::zoomedPixels(2, zoom));
    // This stretch stays the last item of the layout for as long as the editor lives. It keeps a
    // short list at the top, and refreshAthletes() counts on it when it removes and inserts rows.
    m_athleteRows->addStretch(1);
    scroll->setWidget(m_athletes);
    column->addWidget(scroll, 1);
    refresh();
}

QList<QCheckBox*> PracticeGroupEditor::athleteBoxes() const
{
    QList<QCheckBox*> boxes;
    for (int i = 0; i < m_athleteRows->count(); ++i) {
        // The closing stretch has no widget, so it is passed over and the result holds one box per
        // athlete row, in the order shown.
        if (QWidget* row = m_athleteRows->itemAt(i)->widget())
            boxes.append(row->findChild<QCheckBox*>());
    }
    return boxes;
}

void PracticeGroupEditor::refresh()
{
    const PracticeGroup group = m_model.group();
    if (m_name->text() != group.name) {
        const QSignalBlocker block(m_name);
        m_name->setText(group.name);
    }
    {
        const QSignalBlocker block(m_plansAs);
        m_plansAs->setCurrentIndex(m_plansAs->findData(int(group.canonicalGroup)));
    }
    m_team->refresh();
    m_days->refresh();
    m_header->setText(m_model.athletesHeader());
    m_rosterMenu->setEnabled(m_model.canAddRosterGroup());
    m_clear->setEnabled(m_model.canClear());
    refreshAthletes();
}

// Lists the athletes that pass the filters, and rebuilds the rows only if something visible in
// them has changed. It is called from refresh() as well as from the two filters.
void PracticeGroupEditor::refreshAthletes()
{
    const QList<Athlete> athletes = m_model.visibleAthletes();
    const PracticeGroup group = m_model.group();
    // The key joins, for each athlete, everything a row shows: id, name, detail, then i or a for
    // inactive or active, and 1 or 0 for member or not. An inactive member ends in "i1"; unticking
    // them makes it "i0", so the keys differ and the rows are made again. Anything new shown in a
    // row has to be added here, or a change to it would not appear.
    QString key;
    for (const Athlete& a : athletes) {
        key += a.id.toString() + a.displayName() + m_model.athleteDetail(a) + (a.isInactive ? u'i' : u'a')
               + (m_model.isMember(a.id) ? u'1' : u'0');
    }
    if (key == m_shownAthletesKey)
        return;
    m_shownAthletesKey = key;
    // Rows are taken from the front until just the stretch is left; going on to zero would remove
    // that too.
    while (m_athleteRows->count() > 1) {
        QLayoutItem* item = m_athleteRows->takeAt(0);
        facility_group_setup_view::discardLater(item->widget()); // a tick rebuilds the rows from its own signal
        delete item;
    }
    int at = 0;
    for (const Athlete& athlete : athletes) {
        auto* row = new QWidget(m_athletes);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(row);
        // The tick is set before toggled is connected further down, so building a row does not
        // write the membership back to the model.
        box->setChecked(m_model.isMember(athlete.id));
        box->setAccessibleName(athlete.displayName());
        layout->addWidget(box);
        auto* name = new QLabel(athlete.displayName(), row);
        name->setTextFormat(Qt::PlainText);
        if (athlete.isInactive)
            kit::setTextColor(name, kit::secondaryText(name->palette()));
        layout->addWidget(name);
        if (athlete.isInactive) {
            auto* tag = new InactiveTag(row);
            tag->setZoom(m_zoom);
            layout->addWidget(tag);
        }
        layout->addStretch(1);
        auto* detail = new QLabel(m_model.athleteDetail(athlete), row);
        detail->setTextFormat(Qt::PlainText);
        detail->setFont(kit::font(kit::captionSize, m_zoom));
        kit::setTextColor(detail, kit::secondaryText(detail->palette()));
        layout->addWidget(detail);
        const QUuid id = athlete.id;
        // Captures a copy of the id, since the athlete belongs to a list that ends with this call.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { m_model.setMember(id, on); });
        // Inserting at a rising index keeps the rows in list order and ahead of the stretch;
        // addWidget would put them below it.
        m_athleteRows->insertWidget(at++, row);
    }
}

// ----- the groups panel ------------------------------------------------------------------

PracticeGroupsPanel::PracticeGroupsPanel(StoreFace& store, PracticeGroupsPanelModel::ReportOpener openReport,
                                         QWidget* parent)
    : ListPageFrame({QStringLiteral("practiceGroupsPanel"), QStringLiteral("practiceGroupsListColumn"),
                     QStringLiteral("practiceGroupsList"), QStringLiteral("practiceGroupsBottomBar"), 6, 230},
                    {QStringLiteral("person.3"), &PracticeGroupsPanelModel::emptyTitle,
                     &PracticeGroupsPanelModel::emptyMessage, QStringLiteral("addGroupButton"),
                     QStringLiteral("duplicateGroupsButton"), QStringLiteral("deleteGroupsButton"), QString(),
                     QString(), true},
                    m_model, parent),
      m_model(store)
{
    // This runs in the body because m_model, being a member, is constructed only after the base
    // class. The report opener is set before start(), so the model already has it when the page is
    // built.
    m_model.setReportOpener(std::move(openReport));
    start();
}

// Gives the panel a floor of 640 zoomed units in width and leaves the height to the layout. The
// page uses this width to decide when the columns must be stacked, so raising it makes stacking
// begin in wider windows.
QSize PracticeGroupsPanel::minimumSizeHint() const
{
    const QSize laidOut = ListInspectorPage::minimumSizeHint();
    return {std::max(laidOut.width(), kit::zoomedPixels(640, zoom())), laidOut.height()};
}

void PracticeGroupsPanel::buildAboveList(QWidget* column, QVBoxLayout* layout, int margin)
{
    auto* header = new QLabel(localized(QStringLiteral("Practice groups")), column);
    header->setFont(kit::font(kit::headlineSize, zoom(), QFont::Bold));
    header->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(header);
}

void PracticeGroupsPanel::buildBarEnd(QWidget* bar, QHBoxLayout* row)
{
    m_print = barButton(QStringLiteral("printer"), QString(), QStringLiteral("Print practice groups"), bar);
    m_print->setObjectName(QStringLiteral("printGroupsButton"));
    connect(m_print, &QToolButton::clicked, this, [this] { m_model.print(); });
    row->addWidget(m_print);
}

QList<ListInspectorPage::Row> PracticeGroupsPanel::rows() const
{
    QList<Row> rows;
    for (const PracticeGroup& group : m_model.groups())
        rows.append({group.id, group.name, m_model.rowDetail(group)});
    return rows;
}

// The editor becomes a child of the holder, so it is destroyed with it at the latest.
ListPageEditor* PracticeGroupsPanel::makeEditor(const QUuid& id, QWidget* holder)
{
    return new PracticeGroupEditor(m_model.store(), id, zoom(), holder);
}

// ----- the page --------------------------------------------------------------------------

FacilityGroupSetupView::FacilityGroupSetupView(StoreFace& store,
                                               PracticeGroupsPanelModel::ReportOpener openReport, QWidget* parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("facilityGroupSetupView"));
    installKitSymbols();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    layout->addWidget(m_split);
    m_groups = new PracticeGroupsPanel(store, std::move(openReport), m_split);
    buildLeft();
    // buildLeft() puts the pool column at index 0, and adding the panel now puts it last, at index
    // 1. The stretch factors below go by these positions: the pool column keeps its width and the
    // groups take the extra room.
    m_split->addWidget(m_groups);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // Stacked, the heights are fitted once the split has its new size.
    m_split->installEventFilter(this);
    // An edit made in one card comes back through these signals, which is how the other card and
    // the stacked heights learn of it.
    connect(&store, &StoreFace::databaseChanged, this, &FacilityGroupSetupView::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &FacilityGroupSetupView::refresh);
    placeColumns();
}

// Builds the pool column with its two cards, at construction and again whenever the zoom changes.
// The cards take their zoom in the constructor, so they are replaced and not rescaled.
void FacilityGroupSetupView::buildLeft()
{
    // Remembered so that event() can tell a real change of zoom from a notice that leaves this
    // page's zoom as it is.
    m_zoom = ZoomEnvironment::zoom(this);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("poolColumn"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    const int pad = kit::zoomedPixels(12, m_zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad);
    m_pool = new FacilitySetupPoolCard(m_store, m_zoom, content);
    m_lanes = new FacilitySetupLanesCard(m_store, m_zoom, content);
    // Each card keeps its own height, side by side as well as one above
    // the other.
    column->addWidget(m_pool, 0, Qt::AlignTop);
    column->addWidget(m_lanes, 0, Qt::AlignTop);
    column->addStretch(1);
    m_poolCards = column;
    scroll->setWidget(content);
    // The column is at least 440 points, and wide enough that no card is cut.
    const int scrollBar = scroll->verticalScrollBar()->sizeHint().width();
    // The vertical scroll bar takes its width from the content when it appears, so it is counted
    // in. The horizontal bar is switched off, and whatever did not fit could not be scrolled to.
    scroll->setMinimumWidth(
        std::max(kit::zoomedPixels(440, m_zoom), content->minimumSizeHint().width() + scrollBar));
    // On a rebuild the new column takes the old one's place in the splitter, and deleting the old
    // one also deletes its cards. m_pool and m_lanes already point to the new cards by then. The
    // starting sizes are set only the first time.
    if (m_left) {
        m_split->replaceWidget(0, scroll);
        delete m_left;
    } else {
        m_split->insertWidget(0, scroll);
        m_split->setSizes({kit::zoomedPixels(500, m_zoom), kit::zoomedPixels(700, m_zoom)});
    }
    // m_left has to be set before arrangePoolCards(), which reads the column's minimum width. A
    // new column starts with its cards one above the other, so the arrangement is worked out again
    // here.
    m_left = scroll;
    arrangePoolCards();
}

void FacilityGroupSetupView::arrangePoolCards()
{
    if (!m_poolCards || !m_pool || !m_lanes)
        return;
    // Side by side, each card keeps the width the pool column has on its
    // own.
    const int across = 2 * m_left->minimumWidth() + m_poolCards->spacing();
    // Take a column minimum of 440, a spacing of 12, a groups minimum of 640 and a handle of 5.
    // Two cards need 892, and the page is stacked below 1085. So the cards stand side by side from
    // 892 to 1084 and one above the other below 892. From 1085 the splitter is horizontal and they
    // are again one above the other.
    const bool sideBySide = m_split->orientation() == Qt::Vertical && width() >= across;
    const QBoxLayout::Direction wanted = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_poolCards->direction() != wanted) {
        m_poolCards->setDirection(wanted);
        // Side by side the cards share the width; one above the other they
        // keep their heights and the stretch below takes the rest.
        m_poolCards->setStretch(0, sideBySide ? 1 : 0);
        m_poolCards->setStretch(1, sideBySide ? 1 : 0);
        m_poolCards->setStretch(2, sideBySide ? 0 : 1);
        // The new direction changes the size the content asks for, so the layout around it is told
        // to measure again.
        m_poolCards->parentWidget()->updateGeometry();
    }
}

bool FacilityGroupSetupView::event(QEvent* event)
{
    // The pool column is rebuilt before the columns are placed, because its minimum width, which
    // decides between side by side and stacked, depends on the zoom.
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom) {
        buildLeft();
        placeColumns();
    }
    return QWidget::event(event);
}

bool FacilityGroupSetupView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: the base class's answer is returned, so the splitter still
    // handles its own resize.
    if (watched == m_split && event->type() == QEvent::Resize && m_left && m_split->orientation() == Qt::Vertical)
        fitStacked();
    return QWidget::eventFilter(watched, event);
}

void FacilityGroupSetupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can change the splitter's orientation and the cards' direction, so both are
    // decided again on each resize.
    placeColumns();
}

void FacilityGroupSetupView::placeColumns()
{
    if (!m_left)
        return;
    // Takes the larger of the minimum set on the widget and the one its layout asks for. The pool
    // column has a set minimum, while the groups panel states its width through minimumSizeHint().
    const auto least = [](const QWidget* w) { return std::max(w->minimumWidth(), w->minimumSizeHint().width()); };
    const int pool = least(m_left);
    const int groups = least(m_groups);
    // The page asks only for its widest column, so that a narrow window
    // stacks the two instead of widening the page past its edge.
    setMinimumWidth(std::max(pool, groups));
    // Side by side needs both minimum widths and the handle. With 440, 640 and a handle of 5, a
    // page 1085 wide is laid side by side and one 1084 wide is stacked.
    const Qt::Orientation wanted
        = width() >= pool + groups + m_split->handleWidth() ? Qt::Horizontal : Qt::Vertical;
    // With the orientation unchanged and the columns side by side, the sizes are left alone, so a
    // handle the user has dragged is not put back by each resize.
    if (m_split->orientation() == wanted) {
        arrangePoolCards();
        // Stacked, the cards' height follows the page and their lane rows:
        // sizes taken once when the page was first stacked left the lane
        // card cut in a box that scrolled.
        if (wanted == Qt::Vertical)
            fitStacked();
        return;
    }
    // The orientation is changed first because arrangePoolCards() reads it to decide whether the
    // cards may stand side by side, and fitStacked() then measures the cards as arranged.
    m_split->setOrientation(wanted);
    arrangePoolCards();
    // The heights used while stacked mean nothing as widths, so the columns start again at 500 to
    // 700. The splitter spreads surplus or missing room in proportion to these sizes.
    if (wanted == Qt::Horizontal)
        m_split->setSizes({kit::zoomedPixels(500, m_zoom), kit::zoomedPixels(700, m_zoom)});
    else
        fitStacked();
}

void FacilityGroupSetupView::fitStacked()
{
    // The cards' layout is brought up to date first: their height is
    // measured from it.
    if (auto* column = qobject_cast<QScrollArea*>(m_left); column && column->widget() && column->widget()->layout())
        column->widget()->layout()->activate();
    // Sizes that are already right are not set again, which spares the splitter another layout
    // pass on the many calls that change nothing.
    const QList<int> sizes = stackedSizes();
    if (m_split->sizes() != sizes)
        m_split->setSizes(sizes);
}

QList<int> FacilityGroupSetupView::stackedSizes() const
{
    // Stacked, the pool's cards are shown whole, not in a small scroll box
    // above the groups: a coach reads them at a glance. The groups keep at
    // least a third of the page (their editor scrolls its own list) and
    // whatever the cards leave.
    const int whole = m_split->height() - m_split->handleWidth();
    const auto* column = qobject_cast<const QScrollArea*>(m_left);
    // The size hint is the height the cards would like, whatever the scroll area shows now.
    // Without a content widget it counts as 0, and the column then gets two fifths of the height.
    const int cards = column && column->widget() ? column->widget()->sizeHint().height() : 0;
    // The cards are promised their full height or two fifths of the page, whichever is less. With
    // 900 to share, cards 200 high are promised 200, and cards 700 high are promised 360.
    const int least = cards > 0 ? std::min(cards, whole * 2 / 5) : whole * 2 / 5;
    // The groups' list and editor need about 300 points whatever their
    // panel's own hint says: under it the list was squeezed.
    const int groups = std::max({whole / 3, m_groups->minimumSizeHint().height(), kit::zoomedPixels(300, m_zoom)});
    // std::clamp needs a lower bound no greater than the upper one. With 450 to share and 300 for
    // the groups, 150 would be left, less than the 180 promised to tall cards; max raises the
    // upper bound to 180, and the groups get 270.
    const int most = std::max(least, whole - groups);
    // With 900 to share, 300 for the groups and cards 700 high, the bounds are 360 and 600: the
    // cards get 600 and scroll, the groups 300. Cards 200 high get just their 200, and the groups
    // take the other 700.
    const int top = std::clamp(cards, least, most);
    return {top, whole - top};
}

void FacilityGroupSetupView::refresh()
{
    // The cards are refreshed before the heights are fitted, since lanes that come or go change
    // the height the cards ask for.
    if (m_pool)
        m_pool->refresh();
    if (m_lanes)
        m_lanes->refresh();
    if (m_left && m_split->orientation() == Qt::Vertical) {
        fitStacked();
        // Lane rows just added are shown on the next turn of the event loop
        // and count for nothing until then: measured now, six new lanes
        // left the cards in a box that scrolled.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the page may have gone side by side before the timer fires.
            // With the view as the timer's context, the call is dropped if the view is destroyed
            // first.
            if (m_left && m_split->orientation() == Qt::Vertical)
                fitStacked();
        });
    }
}

} // namespace qvl
