/*
 * Builds the form of the section once, in the constructor, with a row for each control the options
 * model lists for the report; after that only values and picker rows change. A user's choice goes
 * through the models to the page, and the page's filtersChanged signal leads back to refresh(),
 * which loads the pickers and the conversion switch from the filter set. The date fields follow
 * stateChanged instead, and the quick range buttons follow the data window. Loading a date field
 * or the conversion switch blocks its signals, so a reload is not taken for a choice by the user.
 */
#include "views/reports/report_settings_options_view.h"

#include "model/dates.h"
#include "model/localization.h"
#include "ui/data_window_store.h"
#include "views/reports/report_settings_controls_view.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace qvl {

// ----- splits picker --------------------------------------------------------------

namespace {

// One label per choice, in the order of allReportSplitsChoices(). Segment i therefore stands for
// choice i, which splitsIndex() and the picker's chosen handler both count on.
QStringList splitsLabels()
{
    QStringList labels;
    for (ReportSplitsChoice choice : allReportSplitsChoices())
        labels << localized(displayName(choice));
    return labels;
}

// The segment number of a choice, found by its position in the list. A choice missing from the
// list gives the list's size, one past the last segment, and not -1.
int splitsIndex(ReportSplitsChoice choice)
{
    const std::vector<ReportSplitsChoice>& all = allReportSplitsChoices();
    return int(std::find(all.begin(), all.end(), choice) - all.begin());
}

} // namespace

ReportSplitsPicker::ReportSplitsPicker(ReportsPageModel& page, const QString& reportID, QWidget* parent)
    : QWidget(parent), m_page(page), m_reportID(reportID), m_model(page)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_segments = new ReportSegmentedPicker(splitsLabels(), this);
    m_segments->setObjectName(QStringLiteral("splitsPicker"));
    setToolTip(localized(QStringLiteral("Cumulative: the time at each split. Subtractive: each lap's own time. Both: "
                                        "each split with its lap in brackets.")));
    row->addWidget(m_segments);
    // The segment number serves directly as the index into the choices; at() throws for a number
    // outside the list instead of reading past its end.
    connect(m_segments, &ReportSegmentedPicker::chosen, this,
            [this](int i) { m_model.setSplitsChoice(m_reportID, allReportSplitsChoices().at(size_t(i))); });
    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportSplitsPicker::refresh);
    refresh();
}

// The choice is asked for by report ID, so the picker shows the one that belongs to its own
// report.
void ReportSplitsPicker::refresh()
{
    m_segments->setCurrentIndex(splitsIndex(m_model.splitsChoice(m_reportID)));
}

// ----- date field ------------------------------------------------------------------

ReportDateField::ReportDateField(ReportsPageModel& page, Which which, QWidget* parent)
    : QWidget(parent), m_page(page), m_which(which), m_model(page)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_check = new QCheckBox(this);
    m_check->setAccessibleName(localized(which == Which::since ? QStringLiteral("Since") : QStringLiteral("Until")));
    m_edit = new QDateEdit(this);
    m_edit->setCalendarPopup(true);
    m_edit->setDisplayFormat(screenDateFormat());
    m_any = new QLabel(localized(QStringLiteral("Any date")), this);
    m_any->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_check);
    row->addWidget(m_edit);
    row->addWidget(m_any);
    row->addStretch(1);
    // Passes on only whether the date is on, with no day; the day travels separately through
    // dateChanged below.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (m_which == Which::since)
            m_model.setSinceChecked(on);
        else
            m_model.setUntilChecked(on);
    });
    connect(m_edit, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (m_which == Which::since)
            m_model.setSinceDay(day);
        else
            m_model.setUntilDay(day);
    });
    // The dates are read from the page's own since() and until(), not from its filter set, so this
    // field listens to stateChanged where the splits picker listens to filtersChanged.
    connect(&page, &ReportsPageModel::stateChanged, this, &ReportDateField::refresh);
    refresh();
}

// The date of the side this field stands for; no value means that side is unset, which refresh()
// shows as "Any date".
std::optional<QDateTime> ReportDateField::date() const
{
    return m_which == Which::since ? m_page.since() : m_page.until();
}

// Everything shown follows from whether the date has a value: with one, the box is checked and the
// day field visible; without one, the box is clear and the "Any date" label takes the field's
// place.
void ReportDateField::refresh()
{
    const std::optional<QDateTime> value = date();
    // setChecked() and setDate() emit the same signals as a user's action. Without the blockers a
    // reload would call the model's setters and write to the page in the middle of a refresh. They
    // end with the function.
    const QSignalBlocker checkBlock(m_check);
    const QSignalBlocker editBlock(m_edit);
    m_check->setChecked(value.has_value());
    m_edit->setVisible(value.has_value());
    m_any->setVisible(!value.has_value());
    // An unset date leaves the hidden field on its former day, as there is no day to load.
    if (value)
        m_edit->setDate(value->date());
}

// ----- the section --------------------------------------------------------------------

ReportOptionsSectionView::ReportOptionsSectionView(ReportsPageModel& page, const ReportSpec& spec,
                                                   ReportOptionGroups groups, double zoom, QWidget* parent)
    : QWidget(parent), m_page(page), m_spec(spec), m_model(page), m_dates(page), m_zoom(zoom)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    // Keeps the fields at their preferred width instead of stretching them across the panel.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    using C = ReportOptionControl;
    // Adds an empty combo and files it under its control. The rows come later from refresh(),
    // which goes through m_pickers, so a combo left out of the map would stay empty.
    const auto addPicker = [&](C control, const char* label) {
        auto* combo = new ReportPickerCombo(this);
        m_pickers[control] = combo;
        form->addRow(localized(QString::fromUtf8(label)), combo);
    };
    for (C control : ReportSettingsOptionsModel::controls(spec, groups)) {
        switch (control) {
        case C::course: addPicker(control, "Course"); break;
        case C::topN: addPicker(control, "Top"); break;
        case C::event: addPicker(control, "Event"); break;
        case C::pointsTable: addPicker(control, "Table"); break;
        case C::standards: addPicker(control, "Standards"); break;
        case C::cut:
            addPicker(control, "Cut");
            // Shown from here on: only a later change of set resets the cut.
            m_cutWatch.emplace(page.filters().standardID);
            break;
        case C::recordSet: addPicker(control, "Record set"); break;
        case C::opponent: addPicker(control, "Opponent"); break;
        case C::scoring: addPicker(control, "Scoring"); break;
        case C::distance: addPicker(control, "Distance"); break;
        // The check box carries its own text, so it takes a whole form row without a separate
        // label. It is kept in m_convert rather than in m_pickers.
        case C::convertCourses:
            m_convert = new QCheckBox(localized(QStringLiteral("Convert courses")), this);
            m_convert->setToolTip(localized(QStringLiteral("Best times from other courses count, converted (marked ')")));
            connect(m_convert, &QCheckBox::toggled, this, [this](bool on) { m_model.setShowConverted(on); });
            form->addRow(m_convert);
            break;
        case C::splits:
            m_splits = new ReportSplitsPicker(page, spec.id, this);
            form->addRow(localized(QStringLiteral("Splits")), m_splits);
            break;
        case C::dates: {
            m_since = new ReportDateField(page, ReportDateField::Which::since, this);
            m_until = new ReportDateField(page, ReportDateField::Which::until, this);
            form->addRow(localized(QStringLiteral("Since")), m_since);
            form->addRow(localized(QStringLiteral("Until")), m_until);
            m_quickRow = new QWidget(this);
            m_quickRow->setObjectName(QStringLiteral("quickRanges"));
            m_quickLayout = new QHBoxLayout(m_quickRow);
            m_quickLayout->setContentsMargins(0, 0, 0, 0);
            m_quickLayout->setSpacing(int(std::lround(8 * zoom)));
            form->addRow(localized(QStringLiteral("Quick ranges")), m_quickRow);
            // Connected only when the dates are shown, so rebuildQuickRanges() can count on
            // m_quickLayout being set. The call below must also come after the layout is made.
            connect(&page.dataWindow(), &DataWindowStore::windowChanged, this,
                    &ReportOptionsSectionView::rebuildQuickRanges);
            rebuildQuickRanges();
            break;
        }
        }
    }
    // The first refresh comes last because it needs the complete m_pickers, m_cutWatch and
    // m_convert.
    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportOptionsSectionView::refresh);
    refresh();
}

// Only addPicker() fills the map, so the result is null for a control the report does not show and
// also for the conversion switch, the splits and the dates.
ReportPickerCombo* ReportOptionsSectionView::picker(ReportOptionControl control) const
{
    const auto found = m_pickers.find(control);
    return found == m_pickers.end() ? nullptr : found->second;
}

// Empty when the report shows no dates, since the row is then never made.
std::vector<QPushButton*> ReportOptionsSectionView::quickRangeButtons() const
{
    std::vector<QPushButton*> buttons;
    if (m_quickRow)
        for (QPushButton* button : m_quickRow->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            buttons.push_back(button);
    return buttons;
}

// Runs on every change of the data window, but replaces the buttons only when the list of ranges
// differs from the one shown. Otherwise the existing buttons stay, along with their keyboard
// focus.
void ReportOptionsSectionView::rebuildQuickRanges()
{
    const std::vector<ReportQuickRange> ranges = m_dates.quickRanges();
    if (ranges == m_quickShown)
        return;
    m_quickShown = ranges;
    // takeAt() hands over the layout item, which must be deleted here, while its widget is a
    // separate object. deleteLater() leaves the widget alive until control returns to the event
    // loop, so a button is not destroyed during its own click. The trailing stretch is an item
    // without a widget.
    while (QLayoutItem* item = m_quickLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Nine tenths of the section's font size, times the zoom: 10 points at zoom 1.5 give 13.5.
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.9 * m_zoom);
    for (ReportQuickRange range : ranges) {
        auto* button = new QPushButton(ReportSettingsDatesModel::quickRangeTitle(range), m_quickRow);
        // Keeps the button from becoming the one that Enter presses when the panel sits in a
        // dialog.
        button->setAutoDefault(false);
        button->setFont(small);
        // The range is captured by value, as the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, range] { m_dates.applyQuickRange(range); });
        m_quickLayout->addWidget(button);
    }
    m_quickLayout->addStretch(1);
}

// Gives each picker its rows, its stored selection and its setter anew. The rows cannot be set
// just once: the events depend on the course, and the cuts on the standard set.
void ReportOptionsSectionView::refresh()
{
    const ReportFilterSet& f = m_page.filters();
    using C = ReportOptionControl;
    using M = ReportSettingsOptionsModel;
    // Comes before the pickers are filled, so a changed standard set has already reset the cut.
    // Should that reset lead to another refresh, the watch has by then remembered the new set, so
    // the inner call finds no change and does not reset again.
    if (m_cutWatch)
        m_model.followStandard(*m_cutWatch);
    for (const auto& [control, combo] : m_pickers) {
        switch (control) {
        case C::course:
            combo->setRows<Course>(M::courseRows(), f.course, [this](const Course& c) { m_model.setCourse(c); });
            break;
        case C::topN:
            combo->setRows<qint64>(M::topRows(), f.topN, [this](const qint64& n) { m_model.setTopN(n); });
            break;
        case C::event:
            // The course decides which event list is offered. The stored event is passed as it is,
            // even when a change of course leaves it without a row.
            combo->setRows<EventKey>(M::eventRows(f.course), f.eventKey,
                                     [this](const EventKey& k) { m_model.setEventKey(k); });
            break;
        case C::pointsTable:
            combo->setRows<PowerPointsTable>(M::pointsTableRows(), f.pointsTable,
                                             [this](const PowerPointsTable& t) { m_model.setPointsTable(t); });
            break;
        case C::standards:
            combo->setRows<std::optional<QUuid>>(m_model.standardRows(), f.standardID,
                                                 [this](const std::optional<QUuid>& id) { m_model.setStandardID(id); });
            break;
        case C::cut:
            combo->setRows<std::optional<qint64>>(
                m_model.cutRows(), f.designatorIndex,
                [this](const std::optional<qint64>& i) { m_model.setDesignatorIndex(i); });
            break;
        case C::recordSet:
            combo->setRows<std::optional<QUuid>>(
                m_model.recordSetRows(), f.recordSetID,
                [this](const std::optional<QUuid>& id) { m_model.setRecordSetID(id); });
            break;
        case C::opponent:
            combo->setRows<std::optional<QUuid>>(m_model.opponentRows(), f.opponentID,
                                                 [this](const std::optional<QUuid>& id) { m_model.setOpponentID(id); });
            break;
        case C::scoring:
            combo->setRows<std::optional<ScoringFormat>>(
                M::scoringRows(), f.scoringFormat,
                [this](const std::optional<ScoringFormat>& s) { m_model.setScoringFormat(s); });
            break;
        case C::distance:
            combo->setRows<qint64>(M::distanceRows(), f.splitDistance,
                                   [this](const qint64& d) { m_model.setSplitDistance(d); });
            break;
        // The conversion switch, the splits and the dates are never put into m_pickers; each is
        // loaded elsewhere.
        default:
            break;
        }
    }
    if (m_convert) {
        // Without the blocker, setChecked() would emit toggled and write the value just read back
        // to the page.
        const QSignalBlocker block(m_convert);
        m_convert->setChecked(f.showConverted);
    }
}

} // namespace qvl
