/*
 * Builds a popup of filter controls around a private draft and reports the outcome through one
 * callback. The user's edits go from each control's signal straight into m_draft; showDraft goes
 * the other way, and runs at the end of construction and after a favourite has replaced the draft.
 * applyChanges hands over the draft, clear hands over a default filter and leaves the draft alone,
 * and closing in another way calls nothing. Both share m_done, so the callback runs at most once
 * per popover.
 */
#include "views/roster/athletes_filters_popover.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/athlete_filter_bar_choices.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace athletes_filters_popover {
namespace {

// Doubles each ampersand, since a menu takes a single one as a shortcut marker: "Boys & Girls"
// becomes "Boys && Girls" and shows as it was typed.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Selects the item whose data equals `value`, or none (an empty box) when no
// item does: the draft keeps a value the choices do not offer.
template <typename T>
void showChoice(QComboBox* box, const QList<std::pair<QString, T>>& choices, const T& value)
{
    // Stays -1 when nothing matches; with duplicate values the first one wins.
    int current = -1;
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).second == value) {
            current = i;
            break;
        }
    }
    // QComboBox sends `activated` only for the user's own picks, so setting the index here, even
    // to -1, leaves the draft's value as it is.
    box->setCurrentIndex(current);
}

} // namespace
} // namespace athletes_filters_popover

// `filter` is copied into the draft, while `store` is kept by reference and read again in
// showDraft, so it must outlive the popover. `apply` is later called without a check and must hold
// a function.
AthleteFiltersPopover::AthleteFiltersPopover(StoreFace& store, const AthleteFilter& filter, Apply apply,
                                             double zoom, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_store(store), m_draft{filter}, m_applyAction(std::move(apply))
{
    setObjectName(QStringLiteral("athleteFiltersPopover"));
    // Closing also deletes the popover, so it has to be created with new, and a pointer to it must
    // not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    const int gap = kit::zoomedPixels(12, zoom);
    setFixedWidth(kit::zoomedPixels(360, zoom));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(gap, gap, gap, gap);
    column->setSpacing(gap);

    auto* title = new QLabel(localized(QStringLiteral("Filters")), this);
    title->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    column->addWidget(title);

    const TeamDatabase& db = store.db();
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    const auto teams = AthleteFilterBarChoices::teams(db);
    m_team = new QComboBox(this);
    m_team->setObjectName(QStringLiteral("filterTeam"));
    for (const auto& [text, id] : teams)
        m_team->addItem(text);
    // The lambda copies `teams`, since the local list ends with the constructor. The box was
    // filled from that same list, so the picked row number is also the position in the list;
    // gender and group work the same way.
    connect(m_team, &QComboBox::activated, this, [this, teams](int index) {
        if (index >= 0 && index < teams.size())
            m_draft.filter.teamID = teams.at(index).second;
    });
    form->addRow(localized(QStringLiteral("Team")), m_team);

    const auto genders = AthleteFilterBarChoices::genders(db.preferences.genderDesignation);
    m_gender = new QComboBox(this);
    m_gender->setObjectName(QStringLiteral("filterGender"));
    for (const auto& [text, gender] : genders)
        m_gender->addItem(text);
    connect(m_gender, &QComboBox::activated, this, [this, genders](int index) {
        if (index >= 0 && index < genders.size())
            m_draft.filter.gender = genders.at(index).second;
    });
    form->addRow(localized(QStringLiteral("Gender")), m_gender);

    const auto groups = AthleteFilterBarChoices::groups(db);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("filterGroup"));
    for (const auto& [text, code] : groups)
        m_group->addItem(text);
    connect(m_group, &QComboBox::activated, this, [this, groups](int index) {
        if (index >= 0 && index < groups.size())
            m_draft.filter.group = groups.at(index).second;
    });
    form->addRow(localized(QStringLiteral("Group")), m_group);

    auto* ages = new QWidget(this);
    auto* agesRow = new QHBoxLayout(ages);
    agesRow->setContentsMargins(0, 0, 0, 0);
    agesRow->setSpacing(kit::zoomedPixels(4, zoom));
    m_lowAge = new SelectAllIntField(QStringLiteral("0"), ages);
    m_lowAge->setObjectName(QStringLiteral("filterLowAge"));
    m_highAge = new SelectAllIntField(QStringLiteral("109"), ages);
    m_highAge->setObjectName(QStringLiteral("filterHighAge"));
    for (SelectAllIntField* field : {m_lowAge, m_highAge})
        field->setFixedWidth(kit::zoomedPixels(44, zoom));
    agesRow->addWidget(m_lowAge);
    agesRow->addWidget(new QLabel(QStringLiteral("\u2013"), ages));
    agesRow->addWidget(m_highAge);
    agesRow->addStretch(1);
    // Each age edit reaches the draft at once, so applyChanges has no fields to read.
    connect(m_lowAge, &SelectAllIntField::valueEdited, this, [this](qint64 value) { m_draft.filter.lowAge = value; });
    connect(m_highAge, &SelectAllIntField::valueEdited, this,
            [this](qint64 value) { m_draft.filter.highAge = value; });
    form->addRow(localized(QStringLiteral("Ages")), ages);

    auto* statusRow = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(0);
    m_status = new QButtonGroup(this);
    m_status->setExclusive(true);
    const auto statuses = athleteStatusChoices();
    for (int i = 0; i < statuses.size(); ++i) {
        auto* button = new QPushButton(statuses.at(i).first, statusRow);
        button->setCheckable(true);
        button->setAutoDefault(false);
        // The button's id is its position in `statuses`; the click handler below and showDraft
        // both rely on that.
        m_status->addButton(button, i);
        statusLayout->addWidget(button);
    }
    statusLayout->addStretch(1);
    connect(m_status, &QButtonGroup::idClicked, this, [this, statuses](int id) {
        if (id >= 0 && id < statuses.size())
            m_draft.filter.status = statuses.at(id).second;
    });
    form->addRow(localized(QStringLiteral("Show")), statusRow);
    column->addLayout(form);

    if (!db.favoriteFilters.isEmpty()) {
        m_favorites = new QToolButton(this);
        m_favorites->setObjectName(QStringLiteral("filterFavorites"));
        m_favorites->setText(localized(QStringLiteral("Favorites")));
        m_favorites->setIcon(kit::symbol(QStringLiteral("star"), palette().color(QPalette::ButtonText)));
        m_favorites->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_favorites->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_favorites);
        for (const FavoriteFilter& favorite : db.favoriteFilters) {
            // Each action holds its own copy of the favourite, so it does not depend on the
            // store's list staying unchanged while the popup is open.
            menu->addAction(athletes_filters_popover::menuText(favorite.name), this,
                            [this, favorite] { useFavorite(favorite); });
        }
        m_favorites->setMenu(menu);
        column->addWidget(m_favorites, 0, Qt::AlignLeft);
    }

    auto* buttons = new QHBoxLayout;
    m_clear = new QPushButton(localized(QStringLiteral("Clear")), this);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    m_apply = new QPushButton(localized(QStringLiteral("Apply")), this);
    // A QPushButton with autoDefault on takes Return as a click. With it off for Clear and Cancel,
    // Return can go on to keyPressEvent, which applies.
    m_clear->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_apply->setDefault(true);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);
    connect(m_clear, &QPushButton::clicked, this, &AthleteFiltersPopover::clear);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_apply, &QPushButton::clicked, this, &AthleteFiltersPopover::applyChanges);

    // Comes last because showDraft writes to the pickers, age fields and status buttons, which
    // must all exist by then.
    showDraft();
}

// Copies the draft into the controls. Positions found in the lists here are used as row numbers,
// so the lists must come out in the same order as those that filled the boxes.
void AthleteFiltersPopover::showDraft()
{
    const TeamDatabase& db = m_store.db();
    athletes_filters_popover::showChoice(m_team, AthleteFilterBarChoices::teams(db), m_draft.filter.teamID);
    athletes_filters_popover::showChoice(m_gender, AthleteFilterBarChoices::genders(db.preferences.genderDesignation),
                                         m_draft.filter.gender);
    athletes_filters_popover::showChoice(m_group, AthleteFilterBarChoices::groups(db), m_draft.filter.group);
    m_lowAge->setValue(m_draft.filter.lowAge);
    m_highAge->setValue(m_draft.filter.highAge);
    const auto statuses = athleteStatusChoices();
    // In an exclusive group the checked button ignores setChecked(false); it is released when
    // another one is checked. Going from Active to All, the first pass changes nothing and the
    // third checks All, which unchecks Active.
    for (int i = 0; i < statuses.size(); ++i)
        m_status->button(i)->setChecked(statuses.at(i).second == m_draft.filter.status);
}

void AthleteFiltersPopover::showBelow(QWidget* anchor)
{
    adjustSize();
    // A popup is a window of its own, so the anchor's bottom left corner is turned into screen
    // coordinates.
    move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    show();
    m_apply->setFocus();
}

// Changes the draft and the controls only; the popover stays open and nothing is handed over yet.
// The controls do not watch the draft, hence the call to showDraft.
void AthleteFiltersPopover::useFavorite(const FavoriteFilter& favorite)
{
    m_draft.useFavorite(favorite);
    showDraft();
}

void AthleteFiltersPopover::clear()
{
    if (m_done)
        return;
    // Set before the callback, so that a second call arriving while it runs, or before the closed
    // popover is deleted, returns early.
    m_done = true;
    m_applyAction(clearedAthleteFilter());
    close();
}

void AthleteFiltersPopover::applyChanges()
{
    if (m_done)
        return;
    m_done = true;
    m_applyAction(m_draft.filter);
    close();
}

void AthleteFiltersPopover::keyPressEvent(QKeyEvent* event)
{
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are tested.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        applyChanges();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace qvl
