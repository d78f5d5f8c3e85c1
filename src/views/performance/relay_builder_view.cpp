/*
 * Ties a row of pickers to one relay model and shows the lineups that the model builds. Data runs
 * in a loop: a picker's handler passes the user's choice to the model, the model emits changed(),
 * and then refresh() sets the pickers again from the model while showLineups() replaces the cards.
 * The model is therefore the only place where a choice is kept, and the widgets merely mirror it.
 * Signals must stay silent while refresh() writes to the widgets, or the loop would feed itself.
 */
#include "views/performance/relay_builder_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/tool_page_frame.h"
#include "ui/ui_scale.h"
#include "views/performance/performance_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace relay_builder_view {
namespace {

// The order must match the items added to m_course, since the combo's index is used as an index
// into this table and refresh() turns a course back into an index the same way. Index 1, for
// example, is "SCM" in the combo and Course::scm here.
const Course courses[] = {Course::scy, Course::scm, Course::lcm};

} // namespace
} // namespace relay_builder_view

// Keeps the address of the environment's scale, not a copy, so the environment has to outlive the
// page.
RelayBuilderView::RelayBuilderView(const PageEnvironment& environment, QWidget* parent)
    : RelayBuilderView(environment.store, &environment.scale, parent)
{
}

// A null scale is allowed and means a zoom of 1.0. The widths of the pickers are worked out once,
// from the zoom at construction, while showLineups() reads the zoom again each time it rebuilds
// the cards.
RelayBuilderView::RelayBuilderView(StoreFace& store, UIScale* scale, QWidget* parent)
    : QWidget(parent), m_model(store), m_scale(scale)
{
    setObjectName(QStringLiteral("relayBuilderView"));
    const double zoom = scale ? scale->contentFactor() : 1.0;
    // The choices in two lines, who swims and then what: in one line they
    // are wider than a laptop's window leaves the page.
    ToolChoiceBar choices(this, zoom, -1, kit::zoomedPixels(6, zoom));
    QWidget* bar = choices.bar();
    m_team = new QComboBox(bar);
    m_team->setFixedWidth(kit::zoomedPixels(140, zoom));
    choices.addLabelled(localized(QStringLiteral("Team")), m_team);
    m_gender = new QComboBox(bar);
    m_gender->setFixedWidth(kit::zoomedPixels(120, zoom));
    choices.addLabelled({}, m_gender);
    m_mixed = new QCheckBox(bar);
    choices.line()->addWidget(m_mixed);
    // The meets' relay age groups to pick from, or one typed ("11-12").
    m_ages = new QComboBox(bar);
    m_ages->setEditable(true);
    // Typed text is handed to the model as an age group and must not turn into a list item by
    // itself, because refresh() fills the list from the model's choices alone.
    m_ages->setInsertPolicy(QComboBox::NoInsert);
    m_ages->setFixedWidth(kit::zoomedPixels(120, zoom));
    m_ages->setToolTip(localized(QStringLiteral("Only swimmers of this age group swim the relays: pick one of the "
                                                "meets' relay age groups or type one, such as 9-10 or 8 & Under")));
    choices.addLabelled(localized(QStringLiteral("Ages")), m_ages);
    m_kind = new QComboBox(bar);
    m_kind->addItems({localized(QStringLiteral("Medley")), localized(QStringLiteral("Free"))});
    m_kind->setFixedWidth(kit::zoomedPixels(130, zoom));
    choices.addLabelled({}, m_kind);
    choices.newLine();
    m_distance = new QComboBox(bar);
    // The number is stored as item data next to its text, so the handler and refresh() both work
    // with the distance itself and not with its position in the list.
    for (const qint64 d : RelayBuilderModel::distanceChoices())
        m_distance->addItem(QString::number(d), d);
    m_distance->setFixedWidth(kit::zoomedPixels(90, zoom));
    choices.addLabelled(localized(QStringLiteral("Dist")), m_distance);
    m_course = new QComboBox(bar);
    m_course->addItems({QStringLiteral("SCY"), QStringLiteral("SCM"), QStringLiteral("LCM")});
    m_course->setFixedWidth(kit::zoomedPixels(100, zoom));
    choices.addLabelled(localized(QStringLiteral("Course")), m_course);
    m_splits = new QCheckBox(localized(QStringLiteral("Use relay splits")), bar);
    choices.line()->addWidget(m_splits);
    m_build = new QPushButton(kit::symbol(QStringLiteral("wand.and.stars"), palette().buttonText().color()),
                              localized(QStringLiteral("Build A/B/C")), bar);
    choices.line()->addWidget(m_build);
    // The day the ages count on, said in words beside the picker: a relay
    // of 8 & Under swimmers is another relay a birthday later.
    choices.newLine();
    m_ageDay = new QComboBox(bar);
    m_ageDay->setObjectName(QStringLiteral("relayAgeDayPicker"));
    m_ageDay->setFixedWidth(kit::zoomedPixels(240, zoom));
    m_ageDay->setToolTip(localized(QStringLiteral("The day the swimmers' ages are counted on: a meet's age-up day, "
                                                  "today, or a day you pick")));
    choices.addLabelled(localized(QStringLiteral("Ages on")), m_ageDay);
    m_pickedDay = new QDateEdit(bar);
    m_pickedDay->setObjectName(QStringLiteral("relayAgeDayEdit"));
    m_pickedDay->setCalendarPopup(true);
    choices.line()->addWidget(m_pickedDay);
    m_ageDayLine = new QLabel(bar);
    m_ageDayLine->setObjectName(QStringLiteral("relayAgeDayLine"));
    m_ageDayLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    choices.line()->addWidget(m_ageDayLine, 1);
    m_content = choices.finish(m_contentLayout);

    // activated comes only from the user and not from setCurrentIndex(). The index is looked up in
    // a new list of choices, so teamChoices() has to return the teams in the order refresh()
    // showed them; the range check covers a list that has become shorter.
    connect(m_team, &QComboBox::activated, this, [this](int i) {
        const auto choices = m_model.teamChoices();
        if (i >= 0 && size_t(i) < choices.size())
            m_model.setTeamID(choices[size_t(i)].first);
    });
    connect(m_gender, &QComboBox::activated, this,
            [this](int i) { m_model.setGender(i == 1 ? Gender::male : Gender::female); });
    connect(m_mixed, &QCheckBox::toggled, this, [this](bool on) { m_model.setMixed(on); });
    // An age group arrives in two ways: picked from the list, or typed and finished with Return or
    // by leaving the field. Both end in the same setter, which may thus be given the same text
    // twice.
    connect(m_ages, &QComboBox::activated, this, [this](int i) { m_model.setAgeGroupText(m_ages->itemText(i)); });
    connect(m_ages->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { m_model.setAgeGroupText(m_ages->currentText()); });
    // The combo holds one entry more than the model's days. With three days, indexes 0 to 2 pick a
    // day from the model and index 3 is "Another day…", which takes the date now in the date
    // field. An index of -1 matches neither branch, as it becomes a huge number when cast to
    // size_t.
    connect(m_ageDay, &QComboBox::activated, this, [this](int i) {
        const auto days = m_model.ageDayChoices();
        if (i >= 0 && size_t(i) < days.size())
            m_model.setAgeMeetID(days[size_t(i)].meetID);
        else if (size_t(i) == days.size())
            m_model.setAgeDayPicked(m_pickedDay->date());
    });
    // The date counts only while a picked day is in force; otherwise the field just follows the
    // day chosen in the combo.
    connect(m_pickedDay, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (m_model.pickedAgeDay())
            m_model.setAgeDayPicked(day);
    });
    connect(m_kind, &QComboBox::activated, this, [this](int i) { m_model.setMedley(i == 0); });
    connect(m_distance, &QComboBox::activated, this,
            [this](int i) { m_model.setDistance(m_distance->itemData(i).toLongLong()); });
    connect(m_course, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < 3)
            m_model.setCourse(relay_builder_view::courses[i]);
    });
    connect(m_splits, &QCheckBox::toggled, this, [this](bool on) { m_model.setUseSplits(on); });
    connect(m_build, &QPushButton::clicked, this, [this] { m_model.build(); });
    connect(&m_model, &RelayBuilderModel::changed, this, [this] {
        refresh();
        showLineups();
    });

    // Runs after the connections, so a change it causes already reaches the page. The two calls
    // below draw the page even if no change is signalled, for instance when there is no team to
    // choose.
    m_model.chooseFirstTeam();
    refresh();
    showLineups();
}

// Writes the model's whole state into the pickers. The check boxes and the date field also signal
// changes made by code, so they are blocked here; without that, half-updated widgets would write
// back into the model. The kind, distance and course combos need no blocker, because their
// handlers listen to activated alone.
void RelayBuilderView::refresh()
{
    const QSignalBlocker blockTeam(m_team);
    const QSignalBlocker blockMixed(m_mixed);
    const QSignalBlocker blockSplits(m_splits);
    const QSignalBlocker blockGender(m_gender);
    const QSignalBlocker blockAges(m_ages);
    const auto teams = m_model.teamChoices();
    m_team->clear();
    // The first team is shown if the model's team is not among the choices.
    int current = 0;
    for (size_t i = 0; i < teams.size(); ++i) {
        m_team->addItem(teams[i].second);
        if (teams[i].first == m_model.teamID())
            current = int(i);
    }
    m_team->setCurrentIndex(current);
    m_gender->clear();
    for (const QString& word : m_model.genderChoices())
        m_gender->addItem(localized(word));
    m_gender->setCurrentIndex(m_model.gender() == Gender::male ? 1 : 0);
    m_mixed->setText(localized(m_model.mixedLabel()));
    // Clearing an editable combo also wipes its text, so the lines below must put the age group
    // back. A typed group that is not in the list, such as "11-12", gives -1 from findText() and
    // is shown as plain edit text.
    m_ages->clear();
    m_ages->addItems(m_model.ageGroupChoices());
    const int age = m_ages->findText(m_model.ageGroupText());
    if (age >= 0)
        m_ages->setCurrentIndex(age);
    else
        m_ages->setEditText(m_model.ageGroupText());
    {
        const QSignalBlocker blockDay(m_ageDay);
        const QSignalBlocker blockPicked(m_pickedDay);
        const auto days = m_model.ageDayChoices();
        const std::optional<QUuid> meet = m_model.ageMeetID();
        m_ageDay->clear();
        int shown = 0;
        for (size_t i = 0; i < days.size(); ++i) {
            m_ageDay->addItem(days[i].title);
            if (days[i].meetID == meet)
                shown = int(i);
        }
        m_ageDay->addItem(localized(QStringLiteral("Another day\u2026")));
        // A picked day wins over any meet match found in the loop, and its entry sits just past
        // the model's days.
        if (m_model.pickedAgeDay())
            shown = int(days.size());
        m_ageDay->setCurrentIndex(shown);
        m_pickedDay->setVisible(m_model.pickedAgeDay().has_value());
        // Set even while the field is hidden, so that choosing "Another day…" starts from the day
        // last counted on.
        m_pickedDay->setDate(m_model.ageDay().date());
        m_ageDayLine->setText(localized(m_model.ageDayLine()));
    }
    m_gender->setEnabled(m_model.genderEnabled());
    m_mixed->setChecked(m_model.mixed());
    m_kind->setCurrentIndex(m_model.medley() ? 0 : 1);
    m_distance->setCurrentIndex(m_distance->findData(m_model.distance()));
    // The distance from the start of the table is the combo index: Course::lcm gives 2. A course
    // that is not in the table would give 3, which is out of range and leaves the combo with
    // nothing selected.
    m_course->setCurrentIndex(int(
        std::find(std::begin(relay_builder_view::courses), std::end(relay_builder_view::courses), m_model.course()) -
        relay_builder_view::courses));
    m_splits->setChecked(m_model.useSplits());
    m_build->setEnabled(m_model.canBuild());
}

// Throws away all cards and builds them anew on each model change, so no pointer to a card or
// label may be kept between calls.
void RelayBuilderView::showLineups()
{
    clearLayout(m_contentLayout);
    const double zoom = m_scale ? m_scale->contentFactor() : 1.0;
    if (m_model.lineups().empty()) {
        auto* empty = new EmptyState(RelayBuilderModel::emptyIcon(), RelayBuilderModel::emptyTitle(),
                                     m_model.emptyMessage(), m_content);
        empty->setZoom(zoom);
        m_contentLayout->addWidget(empty);
        return;
    }
    QVBoxLayout* columnLayout = addCardColumn(m_contentLayout, m_content, zoom, true);
    QWidget* column = columnLayout->parentWidget();
    const QColor secondary = kit::secondaryText(palette());
    // Fixed-width digits keep the times aligned from row to row. Only the size is taken from the
    // body font, so the times still follow the zoom.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(kit::font(kit::bodySize, zoom).pointSizeF());
    for (const RelayLineup& lineup : m_model.lineups()) {
        auto* card = new FormCard(RelayBuilderModel::cardTitle(lineup), QString(), column);
        card->setZoom(zoom);
        for (const RelayLegTexts& leg : m_model.legTexts(lineup)) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(leg.label, card);
            // The same width in each row lets the names start at one common edge.
            label->setFixedWidth(kit::zoomedPixels(60, zoom));
            kit::setTextColor(label, secondary);
            row->addWidget(label);
            auto* name = new QLabel(leg.name, card);
            // A QLabel guesses the format of its text by default; plain text makes a name
            // containing something like "<b>" appear as written.
            name->setTextFormat(Qt::PlainText);
            row->addWidget(name);
            if (leg.split) {
                auto* split = new QLabel(localized(QStringLiteral("split")), card);
                split->setFont(kit::font(kit::captionSize, zoom));
                kit::setTextColor(split, secondary);
                row->addWidget(split);
            }
            row->addStretch(1);
            auto* time = new QLabel(leg.time, card);
            time->setFont(digits);
            row->addWidget(time);
            card->contentLayout()->addLayout(row);
        }
        columnLayout->addWidget(card);
    }
    // Takes up the spare height below, so that a few cards stay together at the top.
    columnLayout->addStretch(1);
}

} // namespace qvl
