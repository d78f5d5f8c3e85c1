/*
 * Builds the form rows of the two sections and keeps them in step with the page. An edit runs from
 * a control through the section model into the page's meet or filter set, and the page's change
 * signal then leads back to refresh, which reads everything again. The swimmers section makes a
 * control only when the report's option groups ask for it; refresh skips the pointers that stayed
 * null. Both constructors connect first and finish with one refresh, so the controls start out
 * showing the stored choices.
 */
#include "views/reports/report_settings_swimmers_view.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "ui/windowed_meet_picker.h"
#include "views/reports/report_set_menu_button.h"
#include "views/reports/report_settings_controls_view.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace qvl {

namespace report_settings_swimmers_view {
namespace {

// Rounds to the nearest whole pixel, halves away from zero: 44 points at zoom 1.25 give 55, and 6
// points give 7.5, which becomes 8.
int scaled(double points, double zoom)
{
    return int(std::lround(points * zoom));
}

// The age passed in only becomes the tooltip; the value shown is set later by refresh. The range
// runs to 999 rather than 109, so a higher typed age is accepted, while setValue would clamp
// anything beyond 999.
QSpinBox* ageField(qint64 placeholderAge, int width, QWidget* parent)
{
    auto* field = new QSpinBox(parent);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setRange(0, 999);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFixedWidth(width);
    field->setToolTip(QString::number(placeholderAge));
    return field;
}

// The row type refresh hands to ReportPickerCombo::setRows. Rows are filled by position as {label,
// value}, so the order of the two members matters.
template <class Value>
struct Row {
    QString label;
    Value value;
};

} // namespace
} // namespace report_settings_swimmers_view

// ----- meet ---------------------------------------------------------------------

ReportMeetSectionView::ReportMeetSectionView(ReportsPageModel& page, const ReportSpec& spec, double zoom,
                                             QWidget* parent)
    : QWidget(parent), m_page(page), m_spec(spec), m_model(page)
{
    (void)zoom;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_picker = new WindowedMeetPicker(&page.dataWindow(), localized(QStringLiteral("Meet")),
                                      ReportSettingsSwimmersModel::meetPlaceholder(spec), true, this);
    column->addWidget(m_picker);
    // The handler reads m_spec, the widget's own copy, so the spec passed to the constructor need
    // not outlive it.
    connect(m_picker, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& id) { m_model.setMeetSelection(m_spec, id); });
    connect(&page, &ReportsPageModel::stateChanged, this, &ReportMeetSectionView::refresh);
    refresh();
}

void ReportMeetSectionView::refresh()
{
    // The list goes in before the selection, so that the id is set against the meets the database
    // holds now.
    m_picker->setMeets(m_page.database().meets);
    m_picker->setSelection(m_model.meetSelection(m_spec));
}

// ----- swimmers -------------------------------------------------------------------

ReportSwimmersSectionView::ReportSwimmersSectionView(ReportsPageModel& page, ReportOptionGroups groups, double zoom,
                                                     QWidget* parent)
    : QWidget(parent), m_page(page), m_model(page)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    using G = ReportOptionGroups;

    // At most one of m_team and m_teams is made here. The other stays null, and with none there is
    // no team row at all.
    switch (ReportSettingsSwimmersModel::teamControl(groups)) {
    case ReportSettingsSwimmersModel::TeamControl::single:
        m_team = new ReportPickerCombo(this);
        m_team->setObjectName(QStringLiteral("teamPicker"));
        form->addRow(localized(QStringLiteral("Team")), m_team);
        break;
    case ReportSettingsSwimmersModel::TeamControl::several:
        m_teams = new ReportSetMenuButton(QStringLiteral("Teams"), QStringLiteral("All teams"), false, this);
        m_teams->setObjectName(QStringLiteral("teamsMenu"));
        // The choices are read once, at this point, while the chosen set goes through callbacks:
        // the first reads it from the filters and the second stores a new one.
        m_teams->bind<QUuid>(
            m_model.teamMenuChoices(), [this] { return m_model.teamSet(); },
            [this](const std::set<QUuid>& ids) { m_model.setTeamSet(ids); });
        form->addRow(localized(QStringLiteral("Teams")), m_teams);
        break;
    case ReportSettingsSwimmersModel::TeamControl::none:
        break;
    }

    if (groups.contains(G::gender)) {
        m_gender = new ReportSegmentedPicker(m_model.genderSegments(), this);
        m_gender->setObjectName(QStringLiteral("genderPicker"));
        // Positions stand for the choice: 0 is both, 1 female, 2 male. The same numbering comes
        // back through genderIndex in refresh, where -1 means that no segment fits the stored
        // gender.
        connect(m_gender, &ReportSegmentedPicker::chosen, this, [this](int i) { m_model.setGenderIndex(i); });
        form->addRow(localized(QStringLiteral("Gender")), m_gender);
    }

    // One option group brings both rows, ages and group, so m_low, m_high, m_ageMenu and m_group
    // are either all made or all null.
    if (groups.contains(G::ageGroup)) {
        auto* ages = new QWidget(this);
        auto* row = new QHBoxLayout(ages);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(report_settings_swimmers_view::scaled(6, zoom));
        m_low = report_settings_swimmers_view::ageField(0, report_settings_swimmers_view::scaled(44, zoom), ages);
        m_low->setObjectName(QStringLiteral("lowAge"));
        m_high = report_settings_swimmers_view::ageField(109, report_settings_swimmers_view::scaled(48, zoom), ages);
        m_high->setObjectName(QStringLiteral("highAge"));
        row->addWidget(m_low);
        auto* dash = new QLabel(QStringLiteral("\u2013"), ages);
        row->addWidget(dash);
        row->addWidget(m_high);
        m_ageMenu = new QToolButton(ages);
        m_ageMenu->setObjectName(QStringLiteral("ageGroupMenu"));
        m_ageMenu->setText(localized(QStringLiteral("Age group")));
        m_ageMenu->setPopupMode(QToolButton::InstantPopup);
        // QToolButton does not take ownership of its menu, so the button is given as the menu's
        // parent to have it deleted along. The menu starts empty and is filled each time it is
        // about to show.
        m_ageMenu->setMenu(new QMenu(m_ageMenu));
        connect(m_ageMenu->menu(), &QMenu::aboutToShow, this, &ReportSwimmersSectionView::rebuildAgeMenu);
        row->addWidget(m_ageMenu);
        row->addStretch(1);
        // With the spin box's default keyboard tracking, each keystroke that gives a valid number
        // is stored: typing 12 into an empty field writes 1 and then 12. The ends are written
        // independently, so a low age of 1 or 15 beside a high age of 12 stays as typed.
        connect(m_low, &QSpinBox::valueChanged, this, [this](int v) { m_model.setLowAge(v); });
        connect(m_high, &QSpinBox::valueChanged, this, [this](int v) { m_model.setHighAge(v); });
        form->addRow(localized(QStringLiteral("Ages")), ages);

        m_group = new ReportPickerCombo(this);
        m_group->setObjectName(QStringLiteral("groupPicker"));
        form->addRow(localized(QStringLiteral("Group")), m_group);
    }

    if (groups.contains(G::athleteSort)) {
        m_sort = new ReportPickerCombo(this);
        m_sort->setObjectName(QStringLiteral("sortPicker"));
        form->addRow(localized(QStringLiteral("Sort")), m_sort);
    }

    if (groups.contains(G::inactive)) {
        m_inactive = new QCheckBox(localized(QStringLiteral("Include inactive")), this);
        m_inactive->setToolTip(localized(QStringLiteral(
            "Roster, label, top-times and other athlete lists leave inactive athletes out unless this is on")));
        connect(m_inactive, &QCheckBox::toggled, this, [this](bool on) { m_model.setIncludeInactive(on); });
        form->addRow(m_inactive);
    }

    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportSwimmersSectionView::refresh);
    refresh();
}

// Runs just before the menu opens, so the presets are those of that moment. Clearing first deletes
// the actions the menu owns; without it the entries would pile up with every opening.
void ReportSwimmersSectionView::rebuildAgeMenu()
{
    QMenu* menu = m_ageMenu->menu();
    menu->clear();
    menu->addAction(literalActionText(localized(QStringLiteral("All ages"))), this, [this] { m_model.resetAges(); });
    menu->addSeparator();
    for (const ReportAgePreset& preset : m_model.agePresets()) {
        // The two ages are copied for the action below, which outlives both the loop variable and
        // the temporary list of presets.
        const qint64 low = preset.low;
        const qint64 high = preset.high;
        menu->addAction(literalActionText(ReportSettingsSwimmersModel::agePresetTitle(preset)), this,
                        [this, low, high] { m_model.applyAgePreset(low, high); });
    }
}

// Brings every control that exists up to the current filters. It runs after each filter change,
// including those the controls cause themselves, so setting a control here must not count as a new
// edit.
void ReportSwimmersSectionView::refresh()
{
    const ReportFilterSet& f = m_page.filters();
    if (m_team) {
        std::vector<report_settings_swimmers_view::Row<std::optional<QUuid>>> rows;
        for (const ReportTeamRow& row : m_model.teamRows(reportAllTeamsEntry()))
            rows.push_back({row.label, row.id});
        // The callback carries the row's id, and the row without one empties the team list through
        // setSingleTeam.
        m_team->setRows<std::optional<QUuid>>(rows, m_model.singleTeam(),
                                              [this](const std::optional<QUuid>& id) { m_model.setSingleTeam(id); });
    }
    if (m_teams)
        m_teams->refresh();
    if (m_gender) {
        // The words depend on the database's gender designation, so the labels are renewed before
        // the index is set.
        m_gender->setLabels(m_model.genderSegments());
        m_gender->setCurrentIndex(m_model.genderIndex());
    }
    // Testing m_low is enough, because m_high is made together with it.
    if (m_low) {
        // Without the blockers, setValue would emit valueChanged and call setLowAge or setHighAge
        // from inside the refresh.
        const QSignalBlocker lowBlock(m_low);
        const QSignalBlocker highBlock(m_high);
        // A field that already has the right value is left alone, so text being typed, such as 07
        // for 7, is not rewritten under the cursor.
        if (m_low->value() != f.lowAge)
            m_low->setValue(int(f.lowAge));
        if (m_high->value() != f.highAge)
            m_high->setValue(int(f.highAge));
    }
    if (m_group) {
        std::vector<report_settings_swimmers_view::Row<QString>> rows;
        for (const auto& [label, value] : m_model.groupRows())
            rows.push_back({label, value});
        m_group->setRows<QString>(rows, f.group, [this](const QString& g) { m_model.setGroup(g); });
    }
    if (m_sort) {
        std::vector<report_settings_swimmers_view::Row<ReportAthleteSort>> rows;
        for (ReportAthleteSort sort : ReportSettingsSwimmersModel::sortOrders())
            rows.push_back({localized(displayName(sort)), sort});
        m_sort->setRows<ReportAthleteSort>(rows, f.athleteSort,
                                           [this](const ReportAthleteSort& s) { m_model.setAthleteSort(s); });
    }
    if (m_inactive) {
        // setChecked emits toggled when the state changes, which would write the filter again; the
        // blocker keeps this a display update.
        const QSignalBlocker block(m_inactive);
        m_inactive->setChecked(f.includeInactive);
    }
}

} // namespace qvl
