/*
 * Builds the tab's fixed frame once, in the constructor, and refills it from the model in refresh,
 * which replaces the whole card widget and rewrites the table's rows. The card controls and the
 * row menus write through the model to the store, and the store's databaseChanged signal brings
 * refresh back, so their handlers repaint nothing themselves. The listed kind and the selection
 * live in the model instead, and their handlers update the view directly. Filling the table sets
 * off selection signals as well, which m_filling keeps away from the model.
 */
#include "views/meets/age_groups_tab.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "views/meets/age_band_popover.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_form_controls.h"
#include "views/meets/meet_setup_model.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace age_groups_tab {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps a character such as < in a system's summary from being read as markup. Word
    // wrap makes the label's height depend on its width, which fitCards has to reckon with.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    // A plain QFrame line is painted in the WindowText colour, so the separator colour goes into
    // that role.
    pal.setColor(QPalette::WindowText, kit::separator(pal));
    line->setPalette(pal);
    return line;
}

QString menuText(QString text)
{
    // In button and menu texts a single & marks a shortcut key and is not shown, so "A & B" has to
    // be passed as "A && B". The text is taken by value because replace edits it in place.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace
} // namespace age_groups_tab

AgeGroupsTab::AgeGroupsTab(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, meetID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("ageGroupsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_cardsArea = new QScrollArea(this);
    m_cardsArea->setFrameShape(QFrame::NoFrame);
    m_cardsArea->setWidgetResizable(true);
    // The cards take the height they need, up to a share of the tab that
    // leaves the events table its rows (`fitCards`).
    m_cardsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_cardsArea);
    column->addWidget(age_groups_tab::divider(this));

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    const int pad = age_groups_tab::px(8, zoom);
    headerRow->setContentsMargins(pad, pad, pad, pad);
    headerRow->setSpacing(age_groups_tab::px(10, zoom));
    auto* segments = new QWidget(header);
    segments->setFixedWidth(age_groups_tab::px(260, zoom));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // A button group is exclusive by default, so checking one of the two kinds unchecks the other.
    auto* group = new QButtonGroup(segments);
    m_entryKind = new QPushButton(localized(QStringLiteral("Entry Events")), segments);
    m_resultKind = new QPushButton(localized(QStringLiteral("Result Events")), segments);
    for (QPushButton* button : {m_entryKind, m_resultKind}) {
        button->setCheckable(true);
        button->setFont(kit::font(kit::smallControlSize, zoom));
        group->addButton(button);
        segmentRow->addWidget(button, 1);
    }
    m_entryKind->setChecked(true);
    // The listed kind is not part of the database, so no databaseChanged follows and the handler
    // refreshes by itself. It listens to clicked, which setChecked does not emit, so fillTable can
    // set the buttons without coming back here.
    connect(m_entryKind, &QPushButton::clicked, this, [this] {
        m_model.setKind(EventKind::entry);
        refresh();
    });
    connect(m_resultKind, &QPushButton::clicked, this, [this] {
        m_model.setKind(EventKind::result);
        refresh();
    });
    headerRow->addWidget(segments);
    m_count = age_groups_tab::caption(QString(), zoom, header);
    m_count->setObjectName(QStringLiteral("ageGroupCount"));
    // The count gives way (on two lines) before the row grows past a narrow
    // window.
    m_count->setWordWrap(true);
    QSizePolicy countPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // This new policy replaces the label's own, so the height-for-width flag that word wrap needs
    // is set again here.
    countPolicy.setHeightForWidth(true);
    m_count->setSizePolicy(countPolicy);
    headerRow->addWidget(m_count, 1);
    m_set = new QPushButton(localized(QStringLiteral("Set age group for selected events…")), header);
    m_set->setObjectName(QStringLiteral("setAgeGroup"));
    m_set->setFont(kit::font(kit::smallControlSize, zoom));
    connect(m_set, &QPushButton::clicked, this, [this] { openPopover(); });
    headerRow->addWidget(m_set);
    column->addWidget(header);
    column->addWidget(age_groups_tab::divider(this));

    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("ageEventsTable"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("#"), localized(QStringLiteral("Event")), localized(QStringLiteral("Gender")),
            localized(QStringLiteral("Type")), localized(QStringLiteral("Age group"))});
    m_table->verticalHeader()->hide();
    m_table->setFont(kit::font(kit::bodySize, zoom));
    m_table->horizontalHeader()->setFont(kit::font(kit::smallControlSize, zoom));
    // takeSelection asks for selectedRows, which reports a row only when all its columns are
    // selected, so selecting single cells would leave it nothing to find.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The event's name takes what the other columns leave, so the table is
    // as wide as the tab and never scrolls sideways.
    const int widths[] = {44, 220, 80, 80, 140};
    for (int c = 0; c < 5; ++c)
        m_table->setColumnWidth(c, age_groups_tab::px(widths[c], zoom));
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setMinimumSectionSize(age_groups_tab::px(40, zoom));
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &AgeGroupsTab::takeSelection);
    column->addWidget(m_table, 1);

    connect(&store, &StoreFace::databaseChanged, this, &AgeGroupsTab::refresh);
    // This comes last because refresh writes to the cards area, the count, the button and the
    // table, which must all exist by then.
    refresh();
}

void AgeGroupsTab::refresh()
{
    rebuildCards();
    fillTable();
    m_count->setText(m_model.countText());
    m_set->setEnabled(m_model.canSetForSelection());
}

// Builds a complete new set of cards from the model and swaps it in at the end. Which controls
// exist depends on the settings (date picker or date line, swim-up switches or none), so a change
// of settings is shown by building anew rather than by updating the widgets in place.
void AgeGroupsTab::rebuildCards()
{
    const double zoom = m_zoom;
    // Made without a parent: the scroll area takes ownership in setWidget below.
    auto* cards = new QWidget;
    m_cards = cards;
    auto* column = new QVBoxLayout(cards);
    const int pad = age_groups_tab::px(20, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(age_groups_tab::px(12, zoom));
    const MeetAgeSettings settings = m_model.settings();
    const AgeGroupSystem& system = m_model.shownSystem();

    // ----- Age-group system -----
    auto* systemCard = new FormCard(QStringLiteral("Age-group system"), m_model.systemNote(), cards);
    systemCard->setZoom(zoom);
    auto* systemRow = new QHBoxLayout;
    systemRow->addWidget(new QLabel(localized(QStringLiteral("System")), systemCard));
    auto* picker = new QComboBox(systemCard);
    picker->setObjectName(QStringLiteral("systemPicker"));
    picker->setMaximumWidth(age_groups_tab::px(320, zoom));
    for (const AgeGroupSystem& s : MeetAgeSettingsModel::systems())
        picker->addItem(s.name, s.id);
    // The first item added becomes current by itself, so an id outside the built-in systems needs
    // the explicit -1, which leaves the box without a choice instead of showing the first system.
    picker->setCurrentIndex(m_model.systemIndex().value_or(-1));
    // The activated signal comes only from the user's choice, not from setCurrentIndex, so
    // building the card writes nothing. Choosing the system already shown does emit it, and
    // setSystem returns early then.
    connect(picker, &QComboBox::activated, this,
        [this, picker](int index) { m_model.setSystem(picker->itemData(index).toString()); });
    systemRow->addWidget(picker, 1);
    systemRow->addStretch(1);
    systemCard->contentLayout()->addLayout(systemRow);
    if (m_model.showsUseForNewMeets()) {
        auto* use = new QPushButton(age_groups_tab::menuText(m_model.useForNewMeetsTitle()), systemCard);
        use->setObjectName(QStringLiteral("useForNewMeets"));
        use->setFont(kit::font(kit::smallControlSize, zoom));
        connect(use, &QPushButton::clicked, this, [this] { m_model.useForNewMeets(); });
        auto* useRow = new QHBoxLayout;
        useRow->addWidget(use);
        useRow->addStretch(1);
        systemCard->contentLayout()->addLayout(useRow);
    }
    systemCard->contentLayout()->addWidget(age_groups_tab::caption(system.summary, zoom, systemCard));
    if (const QString bands = m_model.bandsLine(); !bands.isEmpty())
        systemCard->contentLayout()->addWidget(age_groups_tab::caption(bands, zoom, systemCard));
    column->addWidget(systemCard);

    // One card above the other: side by side they are wider than the tab
    // leaves them beside the meets list in a laptop's window.
    auto* pair = new QVBoxLayout;
    pair->setSpacing(age_groups_tab::px(12, zoom));

    // ----- Age-up date -----
    auto* dateCard = new FormCard(QStringLiteral("Age-up date"),
        QStringLiteral("Each athlete's age for this meet is their age on this date."), cards);
    dateCard->setZoom(zoom);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(new QLabel(localized(QStringLiteral("Rule")), dateCard));
    auto* rule = new QComboBox(dateCard);
    rule->setObjectName(QStringLiteral("rulePicker"));
    rule->setMaximumWidth(age_groups_tab::px(360, zoom));
    const auto& rules = MeetAgeSettingsModel::rules();
    // Items are added in the order of rules(), so the index that activated delivers below can be
    // looked up in that same list. Sorting or filtering the items here would store a different
    // rule from the one picked.
    for (size_t i = 0; i < rules.size(); ++i) {
        rule->addItem(localized(ageUpRuleLabel(rules[i])));
        if (rules[i] == settings.ageUpRule)
            rule->setCurrentIndex(int(i));
    }
    connect(rule, &QComboBox::activated, this,
        [this](int index) { m_model.setRule(MeetAgeSettingsModel::rules().at(size_t(index))); });
    ruleRow->addWidget(rule, 1);
    dateCard->contentLayout()->addLayout(ruleRow);
    if (m_model.showsDatePicker()) {
        auto* dateRow = new QHBoxLayout;
        dateRow->addWidget(new QLabel(localized(QStringLiteral("Age-up date")), dateCard));
        auto* date = new QDateEdit(dateCard);
        date->setObjectName(QStringLiteral("ageUpDatePicker"));
        // The popup must be on before calendarWidget() is asked for below, since an editor without
        // a calendar popup returns null there.
        date->setCalendarPopup(true);
        date->setDisplayFormat(screenDateFormat());
        const QDateTime shown = m_model.shownAgeUpDate();
        date->setDate(shown.toLocalTime().date());
        // The date shown when the card was built is captured by value and compared by its local
        // day. editingFinished also comes when the field merely loses focus, and without the
        // comparison that alone would write to the store and save the settings on a meet that has
        // none.
        const auto commit = [this, date, shown] {
            if (date->date() != shown.toLocalTime().date())
                m_model.setAgeUpDate(withDay(shown, date->date()));
        };
        connect(date, &QDateEdit::editingFinished, this, commit);
        // A click in the calendar commits at once, while editingFinished waits for Return or for
        // the focus to leave.
        connect(date->calendarWidget(), &QCalendarWidget::clicked, this, commit);
        dateRow->addWidget(date);
        dateRow->addStretch(1);
        dateCard->contentLayout()->addLayout(dateRow);
    } else {
        auto* line = new QLabel(m_model.ageUpDateLine(), dateCard);
        line->setObjectName(QStringLiteral("ageUpDateLine"));
        line->setFont(kit::font(kit::calloutSize, zoom));
        dateCard->contentLayout()->addWidget(line);
    }
    dateCard->contentLayout()->addWidget(age_groups_tab::caption(
        localized(QStringLiteral("USA Swimming uses the first day of the meet; World Aquatics and Swim England "
                                 "December 31; YMCA leagues December 1; many summer leagues June 1.")),
        zoom, dateCard));
    pair->addWidget(dateCard);

    // ----- Entering athletes -----
    auto* enterCard = new FormCard(QStringLiteral("Entering athletes"), QString(), cards);
    enterCard->setZoom(zoom);
    auto* filter = new QCheckBox(localized(QStringLiteral("Show only eligible athletes")), enterCard);
    filter->setObjectName(QStringLiteral("filterEntries"));
    // Unlike a combo box's activated, toggled also fires on setChecked. The stored value is
    // therefore set before the signal is connected, or each rebuild with the filter on would write
    // to the store. The two swim-up boxes below keep the same order.
    filter->setChecked(settings.filterEntries);
    connect(filter, &QCheckBox::toggled, this, [this](bool on) { m_model.setFilterEntries(on); });
    enterCard->contentLayout()->addWidget(filter);
    // The swim-up switches exist only while the filter is on. Turning it off changes no other
    // setting, so their stored values are back when it is turned on again.
    if (m_model.showsSwimUp()) {
        auto* individual
            = new QCheckBox(localized(QStringLiteral("Younger athletes may swim up (individual)")), enterCard);
        individual->setChecked(settings.swimUpIndividual);
        connect(individual, &QCheckBox::toggled, this, [this](bool on) { m_model.setSwimUpIndividual(on); });
        auto* relays = new QCheckBox(localized(QStringLiteral("Younger athletes may swim up (relays)")), enterCard);
        relays->setChecked(settings.swimUpRelays);
        connect(relays, &QCheckBox::toggled, this, [this](bool on) { m_model.setSwimUpRelays(on); });
        enterCard->contentLayout()->addWidget(individual);
        enterCard->contentLayout()->addWidget(relays);
    }
    enterCard->contentLayout()->addWidget(age_groups_tab::caption(
        localized(QStringLiteral("When on, entering an age-group event lists only athletes of that age (plus "
                                 "any without a birth date or age). The entry screen's Swim up switch allows "
                                 "exceptions.")),
        zoom, enterCard));
    pair->addWidget(enterCard);
    column->addLayout(pair);
    column->addStretch(1);

    // Swapping the area's widget would delete the old one at once; the old
    // face may be the sender of the signal that led here, so it is taken
    // out first and goes later.
    if (QWidget* old = m_cardsArea->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_cardsArea->setWidget(cards);
    fitCards();
}

// Runs after each rebuild and each resize, because the height the cards need depends on the tab's
// width and the height they may have depends on the tab's height.
void AgeGroupsTab::fitCards()
{
    if (!m_cards)
        return;
    // The viewport's width leaves out a vertical scroll bar. Before it has any width, the tab's
    // own width stands in.
    const int width = m_cardsArea->viewport()->width() > 0 ? m_cardsArea->viewport()->width() : this->width();
    // Wrapped captions grow taller as the tab gets narrower, so the height is asked for this
    // width. The plain size hint serves only a layout without such widgets.
    const int content = m_cards->hasHeightForWidth() ? m_cards->heightForWidth(width) : m_cards->sizeHint().height();
    // Up to half the tab: the rest is the table's.
    const int room = std::max(age_groups_tab::px(200, m_zoom), height() / 2);
    // Where px(200) comes to 200, a tab 1000 high allows the cards 500, so cards of 350 get their
    // 350 and cards of 700 scroll within 500. A tab 300 high allows 200, because the floor then
    // outweighs the half. The inner max guards against a negative height, which Qt uses for "no
    // preference".
    m_cardsArea->setFixedHeight(std::min(std::max(content, 0), room));
}

void AgeGroupsTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCards();
}

void AgeGroupsTab::fillTable()
{
    // Clearing and selecting rows below emits itemSelectionChanged. Without this flag
    // takeSelection would take the cleared table for the user's choice and drop the listed events
    // from the model's selection. It would also meet rows that have no items yet and read through
    // a null pointer.
    m_filling = true;
    // The checked button of an exclusive group refuses to be unchecked, so when the kind changes
    // to result this line has no effect and the next one, by checking the other button, unchecks
    // it.
    m_entryKind->setChecked(m_model.kind() == EventKind::entry);
    m_resultKind->setChecked(m_model.kind() == EventKind::result);
    const std::vector<MeetEvent> events = m_model.events();
    m_table->clearSelection();
    // Rows that remain keep their old cells until the loop replaces them, and surplus rows go
    // together with their items and menu buttons.
    m_table->setRowCount(int(events.size()));
    const QColor secondary = kit::secondaryText(palette());
    for (int row = 0; row < int(events.size()); ++row) {
        const MeetEvent& event = events[size_t(row)];
        auto* number = new QTableWidgetItem(MeetAgeSettingsModel::numberText(event));
        // The event's id travels with the row in column 0, where takeSelection reads it back. Each
        // row must have this item.
        number->setData(Qt::UserRole, event.id);
        m_table->setItem(row, 0, number);
        m_table->setItem(row, 1, new QTableWidgetItem(MeetAgeSettingsModel::eventName(event)));
        m_table->setItem(row, 2, new QTableWidgetItem(m_model.genderText(event)));
        auto* type = new QTableWidgetItem(localized(MeetAgeSettingsModel::typeText(event)));
        type->setForeground(secondary);
        m_table->setItem(row, 3, type);

        auto* menuButton = new QToolButton;
        menuButton->setFont(m_table->font());
        menuButton->setAutoRaise(true);
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setText(age_groups_tab::menuText(localized(MeetAgeSettingsModel::ageGroupLabel(event))));
        kit::setTextColor(menuButton, MeetAgeSettingsModel::isOpen(event) ? secondary : brandAccent().resolved(this));
        // setMenu does not take ownership, so the menu gets the button as its parent and goes when
        // the button does.
        auto* menu = new QMenu(menuButton);
        // The id and each range are copied for the lambda, which runs long after the local events
        // and the returned menu items are gone.
        const QUuid id = event.id;
        for (const MeetAgeSettingsModel::MenuItem& item : m_model.ageGroupMenu(event)) {
            const AgeRange range = item.range;
            // A row's menu sets the age group of its own event only, whatever the selection is.
            menu->addAction(age_groups_tab::menuText(item.title), this,
                            [this, range, id] { m_model.setAgeGroup(range, id); });
        }
        menuButton->setMenu(menu);
        m_table->setCellWidget(row, 4, menuButton);
        if (m_model.selection().contains(event.id))
            m_table->selectRow(row);
    }
    // Cleared only after the last row, since each selectRow emits the signal too.
    m_filling = false;
}

// Carries the table's selection over to the model, row by row. With events A and B listed and C of
// the other kind selected earlier, picking only A leaves A and C selected.
void AgeGroupsTab::takeSelection()
{
    if (m_filling)
        return;
    // Events of the other kind stay selected; the listed ones follow the table.
    QSet<QUuid> selection = m_model.selection();
    // Collected into a set first, so the loop over the rows can look each one up without searching
    // the list again.
    QSet<int> selectedRows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        selectedRows.insert(index.row());
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QUuid id = m_table->item(row, 0)->data(Qt::UserRole).toUuid();
        if (selectedRows.contains(row))
            selection.insert(id);
        else
            selection.remove(id);
    }
    m_model.setSelection(selection);
    // Neither the cards nor the count text depend on the selection, so the button is all that
    // needs updating. A full refresh would rebuild the table while the user is selecting in it.
    m_set->setEnabled(m_model.canSetForSelection());
}

// Returns null when the model has nothing to set. The popover receives the system and the relay
// flag as they are now, and no current range, so none of its bands carries the tick.
AgeBandPopover* AgeGroupsTab::openPopover()
{
    if (!m_model.canSetForSelection())
        return nullptr;
    // m_popover is null again once a closed popover has been deleted, so this replaces only one
    // that still exists.
    if (m_popover)
        m_popover->deleteLater();
    // A popover shown anew starts from its first values.
    m_popover = new AgeBandPopover(
        AgeBandPopoverModel(m_model.shownSystem(), m_model.selectionIsAllRelays()),
        [this](const AgeRange& range) {
            // With WA_DeleteOnClose, close() puts the deletion off until the event loop runs
            // again. The popover holds this lambda, so deleting it right here would destroy the
            // lambda while it runs.
            if (m_popover)
                m_popover->close();
            m_model.applyToSelection(range);
            // applyToSelection clears the selection after its write, so a refresh during the write
            // still sees the old one. This one shows the table and the button with nothing
            // selected.
            refresh();
        },
        m_zoom, this);
    // However the popover gets closed, it is deleted and the QPointer turns null, so popover()
    // never returns a dangling pointer.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->showBelow(m_set);
    return m_popover;
}

QWidget* makeAgeGroupsTab(MeetEditorModel& editor, double zoom, QWidget* parent)
{
    // The tab works on the editor's store and meet id directly and keeps no reference to the
    // editor. The store has to outlive the tab.
    return new AgeGroupsTab(editor.store(), editor.meetID(), zoom, parent);
}

} // namespace qvl
