/*
 * Builds a row of filter controls and keeps them in step with one AthleteFilter value. A user
 * action passes a small change to the edit step, which stores the new filter, redraws the controls
 * from it and then announces it. A filter set from outside, a zoom change or a database change
 * redraws the controls without announcing anything. Optional controls stay null when their option
 * is off, so later code tests the pointer before using them.
 */
#include "ui/athlete_filter_bar.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/athlete_filter_bar_choices.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/select_all_fields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace qvl {

namespace {

// Stands for "any gender" in the picker's item data, so it must differ from the integer value of
// every Gender.
constexpr int noGender = -1;

// Used both to fill the gender picker and to look up its current entry, so the two sides compare
// the same kind of value.
int genderData(const std::optional<Gender>& gender)
{
    return gender ? int(*gender) : noGender;
}

// A pop-up picker with its label before it, in one box whose width is capped
// as a whole.
QWidget* labelledPicker(const QString& label, QComboBox* picker, QWidget* parent)
{
    // The picker is moved into this box, which makes the box its parentWidget(). The zoom code
    // relies on that to cap label and picker together.
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(localized(label), box);
    layout->addWidget(caption);
    picker->setParent(box);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setMinimumContentsLength(3);
    layout->addWidget(picker, 1);
    caption->setBuddy(picker);
    return box;
}

} // namespace

AthleteFilterBar::AthleteFilterBar(StoreFace* store, const Options& options, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_options(options),
      m_gender(new QComboBox(this)),
      m_group(new QComboBox(this)),
      m_favorites(new QToolButton(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    if (options.showTeam) {
        m_team = new QComboBox(this);
        row->addWidget(labelledPicker(QStringLiteral("Team"), m_team, this), 0, Qt::AlignVCenter);
        // `activated` is sent for a user's choice only, not when the code sets the current index.
        // The redraw after an edit therefore does not start another edit. The gender and group
        // pickers rely on the same signal.
        connect(m_team, &QComboBox::activated, this, [this](int index) {
            // The "All teams" entry carries an invalid QVariant, which becomes an empty teamID.
            const QVariant data = m_team->itemData(index);
            edit([&](AthleteFilter& f) {
                f.teamID = data.isValid() ? std::optional<QUuid>(data.value<QUuid>()) : std::nullopt;
            });
        });
    }
    row->addWidget(labelledPicker(QStringLiteral("Gender"), m_gender, this), 0, Qt::AlignVCenter);
    connect(m_gender, &QComboBox::activated, this, [this](int index) {
        const int value = m_gender->itemData(index).toInt();
        edit([&](AthleteFilter& f) {
            f.gender = value == noGender ? std::nullopt : std::optional<Gender>(Gender(value));
        });
    });
    row->addWidget(labelledPicker(QStringLiteral("Group"), m_group, this), 0, Qt::AlignVCenter);
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        const QString value = m_group->itemData(index).toString();
        edit([&](AthleteFilter& f) { f.group = value; });
    });

    if (options.showAges) {
        m_ages = new QWidget(this);
        auto* ages = new QHBoxLayout(m_ages);
        ages->setContentsMargins(0, 0, 0, 0);
        ages->setSpacing(2);
        m_agesLabel = new QLabel(localized(QStringLiteral("Ages")), m_ages);
        m_lowAge = new SelectAllIntField(QStringLiteral("0"), m_ages);
        m_highAge = new SelectAllIntField(QStringLiteral("109"), m_ages);
        ages->addWidget(m_agesLabel);
        ages->addWidget(m_lowAge);
        ages->addWidget(new QLabel(QStringLiteral("–"), m_ages));
        ages->addWidget(m_highAge);
        row->addWidget(m_ages, 0, Qt::AlignVCenter);
        connect(m_lowAge, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { edit([&](AthleteFilter& f) { f.lowAge = value; }); });
        connect(m_highAge, &SelectAllIntField::valueEdited, this,
                [this](qint64 value) { edit([&](AthleteFilter& f) { f.highAge = value; }); });
    }

    // The bar has either the three-way status picker or the checkbox, never both. Only the
    // three-way picker can choose inactive athletes alone.
    if (options.showStatus) {
        m_status = new QWidget(this);
        m_status->setToolTip(localized(QStringLiteral("Inactive athletes keep their history but are left out of "
                                                      "entry, relay, attendance and other pickers")));
        m_status->setAccessibleName(localized(QStringLiteral("Show")));
        auto* segments = new QHBoxLayout(m_status);
        segments->setContentsMargins(0, 0, 0, 0);
        segments->setSpacing(0);
        m_statusGroup = new QButtonGroup(m_status);
        m_statusGroup->setExclusive(true);
        const QStringList titles{QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")};
        // A button's id is its position in allAthleteStatusFilters, and its title is taken from
        // the same position in `titles`. The two lists must therefore keep the same order and
        // length, or a click would set a status other than the one shown.
        for (size_t i = 0; i < allAthleteStatusFilters.size(); ++i) {
            auto* segment = new QToolButton(m_status);
            segment->setText(localized(titles.at(qsizetype(i))));
            segment->setCheckable(true);
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            segments->addWidget(segment);
            m_statusGroup->addButton(segment, int(i));
        }
        row->addWidget(m_status, 0, Qt::AlignVCenter);
        connect(m_statusGroup, &QButtonGroup::idClicked, this, [this](int id) {
            edit([&](AthleteFilter& f) { f.status = allAthleteStatusFilters.at(size_t(id)); });
        });
    } else {
        m_inactive = new QCheckBox(localized(QStringLiteral("Inactive")), this);
        m_inactive->setToolTip(localized(QStringLiteral("Also list inactive athletes")));
        row->addWidget(m_inactive, 0, Qt::AlignVCenter);
        // `clicked` reports the user's clicks but not setChecked(), so showing the filter's state
        // in the box cannot change the filter.
        connect(m_inactive, &QCheckBox::clicked, this,
                [this](bool on) { edit([&](AthleteFilter& f) { f.setIncludesInactive(on); }); });
    }

    if (options.showSearch) {
        m_search = new SearchField(QStringLiteral("Search"), this);
        row->addWidget(m_search, 0, Qt::AlignVCenter);
        connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
            // Text equal to the stored search is no change, so it causes neither an edit nor a
            // redraw.
            if (text != m_filter.search)
                edit([&](AthleteFilter& f) { f.search = text; });
        });
    }

    m_favorites->setText(localized(QStringLiteral("Favorites")));
    m_favorites->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_favorites->setPopupMode(QToolButton::InstantPopup);
    m_favorites->setMenu(new QMenu(m_favorites));
    row->addWidget(m_favorites, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // Favourites and picker choices both come from the database, so a change within it and a
    // switch to another one rebuild both. The filter itself is left as it is, even if its team or
    // group has gone.
    auto databaseChanged = [this] {
        refreshFavorites();
        refresh();
    };
    connect(m_store, &StoreFace::databaseChanged, this, databaseChanged);
    connect(m_store, &StoreFace::databaseSwitched, this, databaseChanged);
    refreshFavorites();
    // Must come after every control is created: it sizes them all and ends with the refresh that
    // first fills the pickers.
    setZoom(1.0);
}

void AthleteFilterBar::setFilter(const AthleteFilter& filter)
{
    // Sends no filterChanged, so a page can push its own filter into the bar without hearing it
    // back.
    m_filter = filter;
    refresh();
}

void AthleteFilterBar::applyFavorite(const FavoriteFilter& favorite)
{
    // Going through the edit step means listeners are told only if the favourite differs from the
    // current filter. Gender, ages, status, search and kept athletes fall back to their defaults.
    edit([&](AthleteFilter& f) { f = AthleteFilterBarChoices::filterFromFavorite(favorite); });
}

void AthleteFilterBar::edit(const std::function<void(AthleteFilter&)>& change)
{
    // The change is made on a copy so that it can be compared with the current filter. If nothing
    // differs, the controls are still redrawn, which brings them back to what the filter says, but
    // no signal goes out. Otherwise m_filter is stored before the signal, so a listener that calls
    // filter() already gets the new value.
    AthleteFilter filter = m_filter;
    change(filter);
    if (filter == m_filter) {
        refresh();
        return;
    }
    m_filter = filter;
    refresh();
    Q_EMIT filterChanged(m_filter);
}

void AthleteFilterBar::setZoom(double zoom)
{
    m_zoom = zoom;
    // The row uses the small control size; the controls inherit its font.
    setFont(kit::font(kit::smallControlSize, zoom));
    const int pickerWidth = kit::zoomedPixels(150, zoom);
    // The cap goes on the box around label and picker, not on the picker alone.
    if (m_team)
        m_team->parentWidget()->setMaximumWidth(pickerWidth);
    m_gender->parentWidget()->setMaximumWidth(pickerWidth);
    m_group->parentWidget()->setMaximumWidth(pickerWidth);
    // The two age fields are created together, so testing one covers both.
    if (m_lowAge) {
        m_lowAge->setFixedWidth(kit::zoomedPixels(34, zoom));
        m_highAge->setFixedWidth(kit::zoomedPixels(40, zoom));
    }
    if (m_status)
        m_status->setFixedWidth(kit::zoomedPixels(190, zoom));
    if (m_search)
        m_search->setZoom(zoom);
    m_favorites->setFixedWidth(kit::zoomedPixels(110, zoom));
    const int glyph = kit::zoomedPixels(12, zoom);
    m_favorites->setIconSize(QSize(glyph, glyph));
    m_favorites->setIcon(kit::symbol(QStringLiteral("star"), palette().color(QPalette::ButtonText), glyph));
    refresh();
}

void AthleteFilterBar::refresh()
{
    const TeamDatabase& db = m_store->db();
    // Refills a picker with its signals blocked, then selects the entry whose data equals
    // `current`. When there is none, findData gives -1 and max turns that into 0, the "all" entry.
    // Team and group correct this afterwards, because showing "All groups" would be untrue while
    // the filter still limits the list to a missing code.
    auto fill = [](QComboBox* combo, const auto& choices, const QVariant& current) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (const auto& [text, value] : choices)
            combo->addItem(text, value);
        combo->setCurrentIndex(std::max(0, combo->findData(current)));
    };
    if (m_team) {
        QList<std::pair<QString, QVariant>> teams;
        for (const auto& [text, id] : AthleteFilterBarChoices::teams(db))
            teams.append({text, id ? QVariant::fromValue(*id) : QVariant()});
        const QVariant current = m_filter.teamID ? QVariant::fromValue(*m_filter.teamID) : QVariant();
        // A team that is not (or no longer) in the database shows no entry.
        fill(m_team, teams, current);
        if (m_filter.teamID && m_team->findData(current) < 0)
            m_team->setCurrentIndex(-1);
    }
    QList<std::pair<QString, QVariant>> genders;
    for (const auto& [text, gender] : AthleteFilterBarChoices::genders(db.preferences.genderDesignation))
        genders.append({text, genderData(gender)});
    fill(m_gender, genders, genderData(m_filter.gender));
    QList<std::pair<QString, QVariant>> groups;
    for (const auto& [text, code] : AthleteFilterBarChoices::groups(db))
        groups.append({text, code});
    fill(m_group, groups, m_filter.group);
    // An empty group means any and matches the first entry, so only a code that is set but not
    // listed leaves the picker blank.
    if (!m_filter.group.isEmpty() && m_group->findData(m_filter.group) < 0)
        m_group->setCurrentIndex(-1);

    if (m_lowAge) {
        const QSignalBlocker low(m_lowAge);
        const QSignalBlocker high(m_highAge);
        // A field with the focus is not overwritten, so a redraw caused by typing does not disturb
        // the number being entered. Blocking the signals keeps setValue from coming back as an
        // edit.
        if (!m_lowAge->hasFocus())
            m_lowAge->setValue(m_filter.lowAge);
        if (!m_highAge->hasFocus())
            m_highAge->setValue(m_filter.highAge);
    }
    if (m_inactive) {
        const QSignalBlocker blocker(m_inactive);
        // The box is checked for both the inactive and the all status, since it can only tell
        // active from not active.
        m_inactive->setChecked(m_filter.includesInactive());
    }
    if (m_statusGroup) {
        // Position and button id are the same number, so the status's place in the list finds its
        // button. This requires every status to be in allAthleteStatusFilters. The exclusive group
        // unchecks the other buttons.
        const auto it = std::find(allAthleteStatusFilters.begin(), allAthleteStatusFilters.end(), m_filter.status);
        m_statusGroup->button(int(it - allAthleteStatusFilters.begin()))->setChecked(true);
    }
    // While the user types, the filter already holds the field's text, so the field is left alone.
    // It is written only when the search came from elsewhere, such as a favourite that clears it.
    if (m_search && m_search->text() != m_filter.search) {
        const QSignalBlocker blocker(m_search);
        m_search->setText(m_filter.search);
    }
}

void AthleteFilterBar::refreshFavorites()
{
    const QList<FavoriteFilter>& favorites = m_store->db().favoriteFilters;
    QMenu* menu = m_favorites->menu();
    // Clearing the menu deletes the actions it owns, and their connections go with them, so
    // rebuilding does not pile up old entries.
    menu->clear();
    for (const FavoriteFilter& favorite : favorites) {
        QAction* action = menu->addAction(favorite.name);
        // The favourite is captured by value, because the database's list may change while the
        // action still exists.
        connect(action, &QAction::triggered, this, [this, favorite] { applyFavorite(favorite); });
    }
    m_favorites->setVisible(!favorites.isEmpty());
}

} // namespace qvl
