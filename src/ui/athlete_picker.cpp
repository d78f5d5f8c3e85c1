/*
 * Shows a searchable list of athletes and holds the id of the chosen one. Team, gender, search
 * text, selection and the database decide the candidates, and a change to one of them from outside
 * rebuilds the whole list. Each row stores id, inactive flag and detail text as item data, which
 * the delegate reads to measure and paint it. A user's choice is stored and announced first, and
 * the list is rebuilt afterwards. The selection is kept as an id because the items do not survive
 * a rebuild.
 */
#include "ui/athlete_picker.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/athlete_picker_candidates.h"
#include "ui/inactive_tag.h"
#include "ui/kit_style.h"
#include "ui/search_field.h"

#include <algorithm>

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace qvl {

// One row: the name (secondary while inactive), the Inactive tag, and the
// gender and age at the right. The name gives way in a narrow row.
class AthleteRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Set by the picker's setZoom before it rebuilds the list; measuring and painting both use it.
    double zoom = 1.0;

    // As wide as the row's name, tag, gender and age need: the list spans
    // its rows across its width, and a row claimed wider than the list ran
    // its age past the list's side.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(kit::font(kit::bodySize, zoom));
        return {rowWidth(index), metrics.height() + kit::zoomedPixels(8, zoom)};
    }

    int rowWidth(const QModelIndex& index) const
    {
        // Must count the same font, margins and gaps as paint, or names would be cut although the
        // list has the width asked for. With pad and gap 6, a name of 100 and a detail of 40 need
        // 12 + 100 + 6 + 40 = 158; an inactive tag 50 wide adds 56, giving 214.
        const QFontMetrics metrics(kit::font(kit::bodySize, zoom));
        const int pad = kit::zoomedPixels(6, zoom);
        const int gap = kit::zoomedPixels(6, zoom);
        int width = 2 * pad + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + gap
            + metrics.horizontalAdvance(index.data(AthletePicker::detailRole).toString());
        if (index.data(AthletePicker::inactiveRole).toBool())
            width += InactiveTag::size(zoom).width() + gap;
        return width;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // With the text removed, the style draws only the row's background and selection state.
        // The name, tag and detail are painted over it below; otherwise the name would appear
        // twice.
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        const bool inactive = index.data(AthletePicker::inactiveRole).toBool();
        const QPalette& palette = option.palette;
        const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // On a selected row everything uses the highlight's text colour, so the dimmer secondary
        // colour is seen only on unselected rows.
        const QColor secondary = selected ? primary : kit::secondaryText(palette);
        const int pad = kit::zoomedPixels(6, zoom);
        const int gap = kit::zoomedPixels(6, zoom);
        const QRect row = option.rect.adjusted(pad, 0, -pad, 0);
        const QFont font = kit::font(kit::bodySize, zoom);
        const QFontMetrics metrics(font);

        // The view uses one painter for many rows, so the font and pen set here are restored at
        // the end.
        painter->save();
        painter->setFont(font);
        const QString detail = index.data(AthletePicker::detailRole).toString();
        // The detail gets its full width first and is never shortened; the name takes what is
        // left.
        const int detailWidth = metrics.horizontalAdvance(detail);
        painter->setPen(secondary);
        painter->drawText(QRect(row.right() - detailWidth, row.top(), detailWidth, row.height()),
                          Qt::AlignRight | Qt::AlignVCenter, detail);

        const QSize tag = inactive ? InactiveTag::size(zoom) : QSize();
        // In a row 200 wide with a detail of 40, a gap of 6 and a tag of 50, the name gets 200 -
        // 40 - 6 - 56 = 98. In a very narrow row this goes below zero, so the elision is given at
        // least 0.
        const int nameRoom = row.width() - detailWidth - gap - (inactive ? tag.width() + gap : 0);
        const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                std::max(0, nameRoom));
        // Measured after shortening, so the tag follows the visible end of the name instead of the
        // end of the full one.
        const int nameWidth = metrics.horizontalAdvance(name);
        painter->setPen(inactive ? secondary : primary);
        painter->drawText(QRect(row.left(), row.top(), nameWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          name);
        if (inactive) {
            const QRectF capsule(row.left() + nameWidth + gap, row.center().y() - tag.height() / 2.0 + 0.5,
                                 tag.width(), tag.height());
            InactiveTag::paint(*painter, capsule, palette, zoom);
        }
        painter->restore();
    }
};

AthletePicker::AthletePicker(StoreFace* store, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_search(new SearchField(QStringLiteral("Athlete name"), this)),
      m_list(new QListWidget(this)),
      m_delegate(new AthleteRowDelegate(m_list))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_search, 0, Qt::AlignHCenter);
    layout->addWidget(m_list, 1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(m_delegate);
    // Holds because a row's height depends only on the zoom, not on its athlete.
    m_list->setUniformItemSizes(true);
    connect(m_search, &SearchField::textChanged, this, &AthletePicker::refresh);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // There may be no current item, for example in an empty list. That does not clear the
        // stored selection.
        if (!item)
            return;
        const QUuid id = item->data(idRole).value<QUuid>();
        // Choosing the athlete already selected sends no signal and causes no rebuild.
        if (m_selection == id)
            return;
        m_selection = id;
        Q_EMIT selectionChanged(m_selection);
        // A newly chosen athlete may let an inactive one leave the list; the
        // list is rebuilt once the selection signal is over.
        QMetaObject::invokeMethod(this, &AthletePicker::refresh, Qt::QueuedConnection);
    });
    connect(m_store, &StoreFace::databaseChanged, this, &AthletePicker::refresh);
    connect(m_store, &StoreFace::databaseSwitched, this, &AthletePicker::refresh);
    refresh();
}

int AthletePicker::rowWidthNeeded() const
{
    int widest = 0;
    // Measures every row, not only the visible ones, so the width does not change while scrolling.
    for (int i = 0; i < m_list->count(); ++i)
        widest = std::max(widest, m_delegate->rowWidth(m_list->model()->index(i, 0)));
    return widest;
}

QSize AthletePicker::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    // The frame counts on both sides, and room for the scroll bar is always added, so rows still
    // fit once the list is long enough to need one.
    const int frame = 2 * m_list->frameWidth();
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    return {std::max(base.width(), rowWidthNeeded() + frame + scrollBar), base.height()};
}

void AthletePicker::setTeamID(const std::optional<QUuid>& teamID)
{
    m_teamID = teamID;
    refresh();
}

void AthletePicker::setGender(const std::optional<Gender>& gender)
{
    m_gender = gender;
    refresh();
}

void AthletePicker::setSelection(const std::optional<QUuid>& selection)
{
    // Sets the selection without sending selectionChanged, which is kept for choices made in the
    // list.
    m_selection = selection;
    refresh();
}

void AthletePicker::setZoom(double zoom)
{
    m_zoom = zoom;
    // The delegate must have the new zoom before the rebuild, because the new rows are measured
    // with it.
    m_delegate->zoom = zoom;
    m_search->setZoom(zoom);
    refresh();
}

void AthletePicker::refresh()
{
    // The current selection is passed along too, since it can affect which inactive athletes are
    // listed.
    m_candidates = athletePickerCandidates(m_store->db().athletes, m_store->index(), m_teamID, m_gender,
                                           m_search->text(), m_selection);
    // Clearing the list and setting its current item would otherwise look like a user's choice.
    // Only the list's own signals are blocked, so selectionChanged is not affected elsewhere.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const Athlete& athlete : std::as_const(m_candidates)) {
        // Giving the list as parent appends the item and hands its ownership to the list, whose
        // next clear() deletes it.
        auto* item = new QListWidgetItem(localized(athlete.displayName(m_store->db().preferences.nameCase)), m_list);
        item->setData(idRole, QVariant::fromValue(athlete.id));
        item->setData(inactiveRole, athlete.isInactive);
        item->setData(detailRole, athletePickerDetail(athlete));
        if (athlete.isInactive)
            item->setToolTip(localized(QStringLiteral("Inactive: kept with all history, left out of everyday pickers")));
        // If the selected athlete is not among the candidates, no row is highlighted but
        // m_selection stays, so the highlight returns when a later search or team lists that
        // athlete again.
        if (m_selection == athlete.id) {
            m_list->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

} // namespace qvl
