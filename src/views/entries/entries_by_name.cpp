/*
 * Shows a team's athletes beside the entry sheet of the selected one. The model holds the meet,
 * team, selection and search text; the widgets are redrawn from it, the list by rebuildList and
 * the right side by rebuildRight. A change of meet, team or selection made from outside goes
 * through refresh, which redraws both, while typing in the search field redraws the list alone. A
 * click updates the model and the right side at once and leaves the redrawing of the rows to a
 * scheduled refresh.
 */
#include "views/entries/entries_by_name.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/inactive_tag.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"
#include "ui/zoom_environment.h"
#include "views/entries/athlete_entry_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace qvl {

namespace entries_by_name {
namespace {

QLabel* plainLabel(QWidget* parent, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    // Names and codes come from the database; as plain text, a "<" in one is shown as typed and
    // not read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString capsuleSheet(const QColor& text, const QColor& fill, double alpha)
{
    // QColor::name() gives "#rrggbb", so the text colour's own alpha is dropped. The fill's alpha
    // is passed apart from its colour as a fraction, which makes the last part read like "0.14".
    return QStringLiteral("QLabel { color: %1; background-color: rgba(%2,%3,%4,%5); border-radius: 7px; "
                          "padding: 0 5px; }")
        .arg(text.name())
        .arg(fill.red())
        .arg(fill.green())
        .arg(fill.blue())
        .arg(alpha);
}

} // namespace
} // namespace entries_by_name

EntriesByName::EntriesByName(StoreFace& store, const QUuid& meetID, const QUuid& teamID, QWidget* parent)
    : KeyByEventFrame(store, QStringLiteral("entries.names"), 560, parent), m_store(store), m_model(store, meetID, teamID)
{
    setObjectName(QStringLiteral("entriesByName"));
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(8, 8, 8, 8);
    m_search = new SearchField(QStringLiteral("Athlete"), header);
    m_pill = entries_by_name::plainLabel(header);
    m_pill->setToolTip(QStringLiteral("Entering this team (change it at the top of the page)"));
    headerLayout->addWidget(m_search, 1);
    headerLayout->addWidget(m_pill);
    makeList(header)->setObjectName(QStringLiteral("byNameAthleteList"));

    // The selection is untouched here: an athlete the search hides keeps the sheet open on the
    // right, and its row is marked again once the search lets it back in.
    connect(m_search, &SearchField::textChanged, this, [this](const QString& text) {
        m_model.setSearch(text);
        rebuildList();
    });
    connect(list(), &QListWidget::itemSelectionChanged, this, &EntriesByName::listSelectionChanged);
    // Runs last, because it writes to the pill and fills the list made above.
    refresh();
}

void EntriesByName::setMeetID(const QUuid& meetID)
{
    if (meetID == m_model.meetID())
        return;
    m_model.setMeetID(meetID);
    refresh();
}

void EntriesByName::setTeamID(const QUuid& teamID)
{
    if (teamID == m_model.teamID())
        return;
    // The selection is not cleared. The selected athlete is looked up by ID alone, so its sheet
    // stays open even when the athlete belongs to another team.
    m_model.setTeamID(teamID);
    refresh();
}

void EntriesByName::selectAthlete(const std::optional<QUuid>& athleteID)
{
    m_model.setSelectedID(athleteID);
    refresh();
}

AthleteEntrySheet* EntriesByName::sheet() const
{
    // The cast gives null both when the right side is empty and when it holds the "Pick an
    // athlete" page; rebuildRight relies on this to tell the cases apart.
    return qobject_cast<AthleteEntrySheet*>(detail());
}

// The pill's font and colours are worked out anew each time, since they depend on the current zoom
// and palette and the style sheet holds fixed colour values.
void EntriesByName::refresh()
{
    const double zoom = ZoomEnvironment::zoom(this);
    m_pill->setText(m_model.teamCode());
    m_pill->setFont(kit::font(10, zoom, QFont::DemiBold));
    m_pill->setStyleSheet(
        entries_by_name::capsuleSheet(brandAccent().resolved(this), brandTint().resolved(this), 0.14));
    rebuildList();
    rebuildRight();
}

void EntriesByName::rebuildList()
{
    const double zoom = ZoomEnvironment::zoom(this);
    const QPalette& pal = palette();
    const QColor fill = brandTint().resolved(this);
    QListWidget* athletes = list();
    refillList([&] {
        for (const Athlete& athlete : m_model.athletes()) {
            auto* item = new QListWidgetItem(athletes);
            item->setData(kByNameAthleteIDRole, athlete.id);
            auto* row = new QWidget(athletes);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(8, 3, 8, 3);
            auto* column = new QVBoxLayout;
            column->setSpacing(1);
            auto* nameLine = new QHBoxLayout;
            nameLine->setSpacing(4);
            // Row widgets do not follow the list's selection colours by
            // themselves: the selected row's texts take the highlight's.
            const bool selected = m_model.selectedID() == athlete.id;
            const QColor highlighted = pal.color(QPalette::HighlightedText);
            QLabel* name = entries_by_name::plainLabel(row, localized(athlete.displayName()));
            // Selection outranks inactivity: a selected inactive athlete's name takes the
            // highlight colour, and the tag beside it still shows the state.
            kit::setTextColor(name, selected              ? highlighted
                                    : athlete.isInactive ? kit::secondaryText(pal)
                                                         : pal.color(QPalette::Text));
            nameLine->addWidget(name);
            if (athlete.isInactive)
                nameLine->addWidget(new InactiveTag(row));
            nameLine->addStretch(1);
            column->addLayout(nameLine);
            QLabel* detail = entries_by_name::plainLabel(row, m_model.detailLine(athlete));
            detail->setFont(kit::font(10, zoom));
            kit::setTextColor(detail, selected ? highlighted : kit::secondaryText(pal));
            column->addWidget(detail);
            rowLayout->addLayout(column, 1);
            const QString badge = m_model.badge(athlete);
            if (!badge.isEmpty()) {
                QLabel* badgeLabel = entries_by_name::plainLabel(row, badge);
                badgeLabel->setObjectName(QStringLiteral("countBadge"));
                badgeLabel->setFont(kit::font(10, zoom));
                const QColor badgeText = selected ? highlighted : pal.color(QPalette::Text);
                // A selected row gets a denser fill, 0.45 against 0.18, so that the capsule still
                // stands out on the highlight.
                badgeLabel->setStyleSheet(
                    entries_by_name::capsuleSheet(badgeText, fill, selected ? 0.45 : 0.18));
                // Measured from the badge's own font, so the font must be set before this. A font
                // 13 pixels high gives a height of 15, about twice the 7-pixel radius, which
                // rounds the ends.
                badgeLabel->setFixedHeight(QFontMetrics(badgeLabel->font()).height() + 2);
                rowLayout->addWidget(badgeLabel, 0, Qt::AlignVCenter);
            }
            // A list item does not take its height from its widget, so the hint is copied once the
            // row has all its labels.
            item->setSizeHint(row->sizeHint());
            athletes->setItemWidget(item, row);
            if (selected) {
                athletes->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    });
}

// Replaces the right side only when what it shows must change kind or athlete. The same athlete
// keeps its sheet, and with it whatever state the sheet holds; an empty page already showing is
// left alone.
void EntriesByName::rebuildRight()
{
    const std::optional<Athlete> athlete = m_model.selectedAthlete();
    if (athlete) {
        if (AthleteEntrySheet* current = sheet(); current && current->model().athlete().id == athlete->id) {
            // The IDs match but the record may have changed in the store, so the athlete is handed
            // over again along with the meet.
            current->setMeetID(m_model.meetID());
            current->setAthlete(*athlete);
            return;
        }
    } else if (detail() && !sheet()) {
        return;
    }
    replaceDetail([&](QWidget* parent) -> QWidget* {
        if (athlete)
            return new AthleteEntrySheet(m_store, m_model.meetID(), *athlete, parent);
        return new EmptyState(QStringLiteral("arrow.left"), QStringLiteral("Pick an athlete"), QString(), parent);
    });
}

void EntriesByName::listSelectionChanged()
{
    const std::optional<QUuid> chosen = listChoice();
    // A cleared selection is ignored, so the model keeps its athlete and the sheet stays;
    // selectAthlete with no ID is the way to clear it.
    if (!chosen)
        return;
    m_model.setSelectedID(*chosen);
    rebuildRight();
    // The rows are redrawn for the selection's colours once the list has
    // finished handling the click that changed it.
    scheduleRefresh();
}

QString EntriesByName::badgeText(const QUuid& athleteID) const
{
    for (int i = 0; i < list()->count(); ++i) {
        QListWidgetItem* item = list()->item(i);
        if (item->data(kByNameAthleteIDRole).toUuid() != athleteID)
            continue;
        if (QWidget* row = list()->itemWidget(item)) {
            // Finds the label by the object name rebuildList gives it, so the two strings must
            // stay the same. A row without a badge and an athlete not listed both give "".
            if (auto* badge = row->findChild<QLabel*>(QStringLiteral("countBadge")))
                return badge->text();
        }
        return {};
    }
    return {};
}

} // namespace qvl
