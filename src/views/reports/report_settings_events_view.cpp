/*
 * Builds a form with the event filter controls that the report's option groups ask for and keeps
 * it in step with the page. User input goes from a control through the events model into the
 * page's filter set. The page's two change signals lead to refresh, which copies the stored values
 * back into the controls. Since the controls are also set by code, refresh must not make them
 * write again, which is why it relies on blocked or quiet setters. The sessions menu and the
 * places picker get their rows in refresh, the other menus and pickers in the constructor.
 */
#include "views/reports/report_settings_events_view.h"

#include "model/localization.h"
#include "views/reports/report_event_picker_view.h"
#include "views/reports/report_set_menu_button.h"
#include "views/reports/report_settings_controls_view.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace qvl {

namespace report_settings_events_view {
namespace {

// Gives a value and its text the member names that ReportPickerCombo::setRows reads; a std::pair
// has first and second instead.
template <class Value>
struct Row {
    QString label;
    Value value;
};

// Localizes the labels and keeps their order, so that segment i always belongs to row i.
template <class Value>
QStringList rowLabels(const std::vector<std::pair<Value, QString>>& rows)
{
    QStringList labels;
    for (const auto& row : rows)
        labels << localized(row.second);
    return labels;
}

// The counterpart for showing a stored value: relay in the relay rows gives 2. A value without a
// row gives -1, which leaves all segments up.
template <class Value>
int rowIndex(const std::vector<std::pair<Value, QString>>& rows, const Value& value)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].first == value)
            return int(i);
    return -1;
}

} // namespace
} // namespace report_settings_events_view

// A control whose group is not requested is not created, so code that uses these members has to
// check for null first.
ReportEventsSectionView::ReportEventsSectionView(ReportsPageModel& page, const ReportSpec& spec,
                                                 ReportOptionGroups groups, double zoom, QWidget* parent)
    : QWidget(parent), m_page(page), m_model(page), m_zoom(zoom)
{
    m_form = new QFormLayout(this);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    using G = ReportOptionGroups;
    using M = ReportSettingsEventsModel;

    if (groups.contains(G::eventNumbers)) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(int(std::lround(8 * zoom)));
        m_numbers = new QLineEdit(row);
        m_numbers->setObjectName(QStringLiteral("eventNumbers"));
        m_numbers->setPlaceholderText(localized(QStringLiteral("All (e.g. 1-12, 15, 20-24)")));
        m_numbers->setFixedWidth(int(std::lround(210 * zoom)));
        // Saved as typed; only the picker rewrites the text.
        connect(m_numbers, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setEventNumbers(text); });
        line->addWidget(m_numbers);
        // A report that needs no meet gets the text field alone.
        if (spec.needsMeet) {
            m_pick = new QPushButton(localized(QStringLiteral("Pick Events\u2026")), row);
            m_pick->setObjectName(QStringLiteral("pickEvents"));
            // In a dialog, an auto-default button could be triggered by Enter, for instance while
            // the user types event numbers.
            m_pick->setAutoDefault(false);
            connect(m_pick, &QPushButton::clicked, this, &ReportEventsSectionView::openEventPicker);
            line->addWidget(m_pick);
        }
        line->addStretch(1);
        m_form->addRow(localized(QStringLiteral("Event numbers")), row);
    }

    if (groups.contains(G::sessions)) {
        // Not bound to choices yet, because they depend on the meet; refresh does that.
        m_sessions = new ReportSetMenuButton(QStringLiteral("Sessions"), QStringLiteral("All sessions"), false, this);
        m_sessions->setObjectName(QStringLiteral("sessionsMenu"));
        m_form->addRow(localized(QStringLiteral("Sessions")), m_sessions);
    }

    // Makes one menu row, or returns null when the group is absent. It calls bind without naming
    // the value type, so the calls below spell out the std::function types, whereas the sessions
    // menu names qint64 itself.
    const auto addMenu = [&](G::Member bit, const char* title, const char* allLabel, auto choices, auto get,
                             auto set) -> ReportSetMenuButton* {
        if (!groups.contains(bit))
            return nullptr;
        auto* menu = new ReportSetMenuButton(QString::fromUtf8(title), QString::fromUtf8(allLabel), false, this);
        menu->bind(choices, get, set);
        m_form->addRow(localized(QString::fromUtf8(title)), menu);
        return menu;
    };
    // The getter reads the page's filters when it is called rather than capturing a set, so a
    // later menu refresh can see the current strokes.
    m_strokes = addMenu(
        G::strokes, "Strokes", "All strokes", M::strokeChoices(),
        std::function<std::set<Stroke>()>([this] { return m_page.filters().strokes; }),
        std::function<void(const std::set<Stroke>&)>([this](const std::set<Stroke>& s) { m_model.setStrokes(s); }));
    m_distances = addMenu(
        G::distances, "Distances", "All distances", M::distanceChoices(),
        std::function<std::set<qint64>()>([this] { return m_page.filters().distances; }),
        std::function<void(const std::set<qint64>&)>([this](const std::set<qint64>& s) { m_model.setDistances(s); }));
    m_rounds = addMenu(
        G::rounds, "Rounds", "All rounds", M::roundChoices(),
        std::function<std::set<Round>()>([this] { return m_page.filters().rounds; }),
        std::function<void(const std::set<Round>&)>([this](const std::set<Round>& s) { m_model.setRounds(s); }));
    m_courses = addMenu(
        G::resultCourses, "Course", "All courses", M::courseChoices(),
        std::function<std::set<Course>()>([this] { return m_page.filters().resultCourses; }),
        std::function<void(const std::set<Course>&)>(
            [this](const std::set<Course>& s) { m_model.setResultCourses(s); }));

    if (groups.contains(G::relayMode)) {
        // The segments are made from the same rows that the handler below indexes, so an index
        // from the picker is a valid row.
        m_swims = new ReportSegmentedPicker(report_settings_events_view::rowLabels(M::relayModeRows()), this);
        m_swims->setObjectName(QStringLiteral("swimsPicker"));
        connect(m_swims, &ReportSegmentedPicker::chosen, this,
                [this](int i) { m_model.setRelayMode(M::relayModeRows().at(size_t(i)).first); });
        m_form->addRow(localized(QStringLiteral("Swims")), m_swims);
    }
    if (groups.contains(G::heatParity)) {
        m_heats = new ReportSegmentedPicker(report_settings_events_view::rowLabels(M::heatRows()), this);
        m_heats->setObjectName(QStringLiteral("heatsPicker"));
        m_heats->setToolTip(localized(QStringLiteral("Chase starts (two pools): only the odd or even heats. Swims "
                                                     "and entries not yet seeded into a heat are left out.")));
        connect(m_heats, &ReportSegmentedPicker::chosen, this,
                [this](int i) { m_model.setHeatParity(M::heatRows().at(size_t(i)).first); });
        m_form->addRow(localized(QStringLiteral("Heats")), m_heats);
    }
    if (groups.contains(G::placesPerEvent)) {
        // No signal is connected here: setRows receives the handler together with the rows.
        m_show = new ReportPickerCombo(this);
        m_show->setObjectName(QStringLiteral("showPicker"));
        m_form->addRow(localized(QStringLiteral("Show")), m_show);
    }

    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportEventsSectionView::refresh);
    connect(&page, &ReportsPageModel::stateChanged, this, &ReportEventsSectionView::refresh);
    // Fills the controls for the first time, and binds the sessions menu and the places rows. It
    // has to follow their creation.
    refresh();
}

QWidget* ReportEventsSectionView::sessionsRowLabel() const
{
    // The label was made by addRow and belongs to the form's row; without a sessions menu there is
    // none to look up.
    return m_sessions ? m_form->labelForField(m_sessions) : nullptr;
}

ReportEventPicker* ReportEventsSectionView::eventPicker() const
{
    return m_picker;
}

void ReportEventsSectionView::openEventPicker()
{
    // Checks the meet again at the moment of opening, since the button's enabled state dates from
    // the last refresh.
    if (!m_pick || !m_model.canPickEvents())
        return;
    // Closes the earlier picker before the member is overwritten, so two are not left open side by
    // side.
    if (m_picker)
        m_picker->close();
    m_picker = new ReportEventPicker(m_page, m_zoom, m_pick);
    m_picker->showUnder(m_pick);
}

void ReportEventsSectionView::refresh()
{
    const ReportFilterSet& f = m_page.filters();
    // Compares first because setText moves the cursor to the end. While the user types in the
    // middle of "1-12, 15", the stored text already matches and the cursor stays put.
    if (m_numbers && m_numbers->text() != f.eventNumbers) {
        // setText doesn't emit textEdited, so nothing would be saved anyway; the blocker also
        // keeps textChanged quiet.
        const QSignalBlocker block(m_numbers);
        m_numbers->setText(f.eventNumbers);
    }
    if (m_pick)
        m_pick->setEnabled(m_model.canPickEvents());
    if (m_sessions) {
        const std::vector<ReportChoice<qint64>> choices = m_model.sessionChoices();
        // Bound anew on each refresh, as another meet brings other sessions. Chosen sessions that
        // the new meet lacks are not removed from the filter set here.
        m_sessions->bind<qint64>(
            choices, [this] { return m_page.filters().sessions; },
            [this](const std::set<qint64>& s) { m_model.setSessions(s); });
        // No meet, or a meet without sessions: the row is left out.
        m_form->setRowVisible(m_sessions, !choices.empty());
    }
    // The choices of these four are fixed, so they only need to show the stored sets again.
    // Entries are null for groups the report doesn't have.
    for (ReportSetMenuButton* menu : {m_strokes, m_distances, m_rounds, m_courses})
        if (menu)
            menu->refresh();
    // setCurrentIndex does not emit chosen, so showing the stored value can't write it back and
    // start another refresh.
    if (m_swims)
        m_swims->setCurrentIndex(
            report_settings_events_view::rowIndex(ReportSettingsEventsModel::relayModeRows(), f.relayMode));
    if (m_heats)
        m_heats->setCurrentIndex(
            report_settings_events_view::rowIndex(ReportSettingsEventsModel::heatRows(), f.heatParity));
    if (m_show) {
        std::vector<report_settings_events_view::Row<qint64>> rows;
        // The pair holds the value first and Row the label first, hence the swapped order.
        for (const auto& [value, label] : ReportSettingsEventsModel::placesRows())
            rows.push_back({label, value});
        // The rows hold 0, 1, 3, 6, 8, 10 and 16, so a stored 8 selects index 4. A stored 5
        // matches no row: the combo shows no current row and the 5 stays until the user picks
        // another.
        m_show->setRows<qint64>(rows, f.placesPerEvent, [this](const qint64& n) { m_model.setPlacesPerEvent(n); });
    }
}

} // namespace qvl
