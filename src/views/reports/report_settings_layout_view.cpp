/*
 * Builds the layout controls once and afterwards only updates them from the page model. A user's
 * choice goes to the section model, which writes it to the page model; that model's filtersChanged
 * and stateChanged signals then lead to refresh(), which sets every control from the stored
 * values. Signals of check boxes and of the disclosure button are blocked while refresh() sets
 * them, so showing a value does not write it again. Choosing a logo is the one step that ends
 * later, in a callback.
 */
#include "views/reports/report_settings_layout_view.h"

#include "model/localization.h"
#include "reports/settings/report_presets.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "views/reports/report_settings_controls_view.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace report_settings_layout_view {
namespace {

// Rounds to the nearest whole pixel: 8 points at zoom 1.3 are 10.4 and give 10.
int scaled(double points, double zoom)
{
    return int(std::lround(points * zoom));
}

template <class Value>
struct Row {
    QString label;
    Value value;
};

// Keeps the order of orientations(), because the picker reports a position and the constructor's
// handler looks the value up at that position.
QStringList orientationLabels()
{
    QStringList labels;
    for (ReportOrientation o : ReportSettingsLayoutModel::orientations())
        labels << localized(displayName(o));
    return labels;
}

} // namespace
} // namespace report_settings_layout_view

// Creates the controls from top to bottom, then connects the signals and calls refresh() last. The
// member pointers have no initial values in the class, so refresh() must not run before all of
// them are set.
ReportLayoutSectionView::ReportLayoutSectionView(ReportsPageModel& page, double zoom, QWidget* parent)
    : QWidget(parent), m_page(page), m_model(page)
{
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    m_orientation = new ReportSegmentedPicker(report_settings_layout_view::orientationLabels(), this);
    m_orientation->setObjectName(QStringLiteral("orientationPicker"));
    connect(m_orientation, &ReportSegmentedPicker::chosen, this,
            [this](int i) { m_model.setOrientation(ReportSettingsLayoutModel::orientations().at(size_t(i))); });
    form->addRow(localized(QStringLiteral("Orientation")), m_orientation);

    m_textSize = new ReportPickerCombo(this);
    m_textSize->setObjectName(QStringLiteral("textSizePicker"));
    form->addRow(localized(QStringLiteral("Text")), m_textSize);

    m_columns = new ReportSegmentedPicker({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, this);
    m_columns->setObjectName(QStringLiteral("pageColumnsPicker"));
    m_columns->setToolTip(localized(QStringLiteral("Newspaper columns to save paper (best for short tables). Print "
                                                   "and Save PDF lay the pages out in columns too.")));
    // Segments count from 0 and columns from 1, so the segment "2" has index 1 and stores 2.
    connect(m_columns, &ReportSegmentedPicker::chosen, this, [this](int i) { m_model.setColumns(i + 1); });
    form->addRow(localized(QStringLiteral("Columns")), m_columns);

    // "Header & footer": a disclosure row and its switches.
    auto* group = new QWidget(this);
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setSpacing(report_settings_layout_view::scaled(8, zoom));
    m_disclosure = new QToolButton(group);
    m_disclosure->setObjectName(QStringLiteral("headerFooterDisclosure"));
    m_disclosure->setCheckable(true);
    m_disclosure->setAutoRaise(true);
    header->addWidget(m_disclosure);
    m_label = new ReportOptionRowLabel(QStringLiteral("Header & footer"), zoom, group);
    header->addWidget(m_label, 1);
    groupColumn->addLayout(header);
    m_content = new QWidget(group);
    auto* toggles = new QFormLayout(m_content);
    toggles->setContentsMargins(report_settings_layout_view::scaled(20, zoom), 0, 0, 0);
    for (const ReportLayoutSwitch& item : ReportSettingsLayoutModel::headerFooterSwitches()) {
        // Qt reads a single ampersand in a check box text as the mark of a shortcut key. Doubled,
        // "Meet & filter line" shows its ampersand as written. The replacement comes after
        // translation, so the lookup still uses the plain title.
        auto* box = new QCheckBox(localized(item.title).replace(QLatin1Char('&'), QStringLiteral("&&")), m_content);
        if (!item.help.isEmpty())
            box->setToolTip(localized(item.help));
        // The member pointer is copied, so the handler keeps its own value and does not depend on
        // the loop variable.
        const auto field = item.field;
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { m_model.setSwitch(field, on); });
        toggles->addRow(box);
        // refresh() pairs m_switches[i] with entry i of headerFooterSwitches(), so the boxes must
        // be added in list order and none left out.
        m_switches.push_back(box);
    }
    auto* logoRow = new QWidget(m_content);
    auto* logoLine = new QHBoxLayout(logoRow);
    logoLine->setContentsMargins(0, 0, 0, 0);
    logoLine->setSpacing(report_settings_layout_view::scaled(8, zoom));
    m_logo = new QCheckBox(logoRow);
    m_logo->setObjectName(QStringLiteral("showLogo"));
    m_logo->setAccessibleName(localized(QStringLiteral("Logo")));
    m_choose = new QPushButton(logoRow);
    m_choose->setObjectName(QStringLiteral("chooseLogo"));
    m_remove = new QPushButton(localized(QStringLiteral("Remove Logo")), logoRow);
    m_remove->setObjectName(QStringLiteral("removeLogo"));
    // In a dialog, push buttons are auto-default and Enter could press one of them; turning this
    // off prevents that.
    for (QPushButton* button : {m_choose, m_remove})
        button->setAutoDefault(false);
    logoLine->addWidget(m_logo);
    logoLine->addWidget(m_choose);
    logoLine->addWidget(m_remove);
    logoLine->addStretch(1);
    toggles->addRow(localized(QStringLiteral("Logo")), logoRow);
    groupColumn->addWidget(m_content);
    form->addRow(group);

    m_standard = new QPushButton(localized(QStringLiteral("Standard Layout")), this);
    m_standard->setObjectName(QStringLiteral("standardLayout"));
    m_standard->setAutoDefault(false);
    auto* standardRow = new QHBoxLayout;
    standardRow->addWidget(m_standard);
    standardRow->addStretch(1);
    form->addRow(standardRow);

    // Only stores the open state; the arrow and the visible content are set in refresh().
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool open) { m_page.setShowHeaderFooter(open); });
    connect(m_logo, &QCheckBox::toggled, this, [this](bool on) { m_model.setShowLogo(on); });
    connect(m_choose, &QPushButton::clicked, this, &ReportLayoutSectionView::chooseLogo);
    connect(m_remove, &QPushButton::clicked, this, [this] { m_model.removeLogo(); });
    connect(m_standard, &QPushButton::clicked, this, [this] { m_model.restoreStandardLayout(); });
    connect(&page, &ReportsPageModel::filtersChanged, this, &ReportLayoutSectionView::refresh);
    connect(&page, &ReportsPageModel::stateChanged, this, &ReportLayoutSectionView::refresh);
    // Fills in what the constructor left open, such as the text size rows, the title of the choose
    // button and all checked states.
    refresh();
}

void ReportLayoutSectionView::chooseLogo()
{
    // Without a presenter there is nothing to show the panel, so the click has no effect.
    StorePresenter* presenter = m_page.store().presenter();
    if (!presenter)
        return;
    // The panel returns at once; its answer may come after this section has
    // been laid out anew.
    QPointer<ReportLayoutSectionView> self(this);
    // The callback tests the guarded pointer before using it, so an answer that arrives after this
    // widget is destroyed is dropped. The false argument is followed by the callback, which takes
    // a list of paths although one logo is used.
    presenter->presentOpenPanel(
        {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
         QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("svg"), QStringLiteral("heic")},
        false, [self](const QStringList& paths) {
            if (self)
                self->logoChosen(paths);
        });
}

void ReportLayoutSectionView::logoChosen(const QStringList& paths)
{
    // An empty list leaves the present logo and its switch as they are.
    if (paths.isEmpty())
        return;
    // Only the first path is used. On success no refresh is called here, as the change comes back
    // through the page model's signals.
    if (!m_model.useLogoFile(paths.first()))
        m_page.store().showError(reportLogoNotUsedTitle(), reportLogoNotUsedDetail());
}

// Reads everything anew on each call, so it can run after any change and in any number without
// adding up effects.
void ReportLayoutSectionView::refresh()
{
    const ReportPageOptions& p = m_page.filters().page;
    const auto& orientations = ReportSettingsLayoutModel::orientations();
    // The distance from the start of the list is the segment index: landscape is the third entry
    // and gives 2.
    m_orientation->setCurrentIndex(int(std::find(orientations.begin(), orientations.end(), p.orientation)
                                       - orientations.begin()));
    std::vector<report_settings_layout_view::Row<ReportTextSize>> sizes;
    for (ReportTextSize size : ReportSettingsLayoutModel::textSizes())
        sizes.push_back({localized(displayName(size)), size});
    // The rows are built again each time, together with the handler that stores the chosen size.
    m_textSize->setRows<ReportTextSize>(sizes, p.textSize,
                                        [this](const ReportTextSize& s) { m_model.setTextSize(s); });
    // A stored count outside 1 to 3 matches no segment and gives -1, while 2 gives index 1. The
    // range test comes first, so the conversion from 64 bits to int cannot lose digits.
    m_columns->setCurrentIndex(p.columns >= 1 && p.columns <= 3 ? int(p.columns - 1) : -1);

    const bool open = m_page.showHeaderFooter();
    {
        // Without the blocker setChecked() would emit toggled, and the handler would write the
        // state back to the page model during the refresh.
        const QSignalBlocker block(m_disclosure);
        m_disclosure->setChecked(open);
    }
    m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(open);
    m_label->setState(!ReportSettingsLayoutModel::isStandardHeaderFooter(p),
                    ReportSettingsLayoutModel::headerFooterHint(p));
    const auto& items = ReportSettingsLayoutModel::headerFooterSwitches();
    for (size_t i = 0; i < items.size(); ++i) {
        // Blocked for the same reason: a toggled signal here would start another filter edit in
        // the middle of this loop.
        const QSignalBlocker block(m_switches[i]);
        m_switches[i]->setChecked(p.*(items[i].field));
    }
    {
        const QSignalBlocker block(m_logo);
        m_logo->setChecked(p.showLogo);
    }
    // The box can be checked but disabled, because showLogo is a page option and may be on while
    // no image is stored.
    m_logo->setEnabled(m_model.hasLogo());
    m_choose->setText(m_model.chooseLogoTitle());
    m_remove->setVisible(m_model.hasLogo());
    m_standard->setEnabled(m_model.canRestoreStandardLayout());
}

} // namespace qvl
