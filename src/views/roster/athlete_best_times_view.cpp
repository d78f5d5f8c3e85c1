/*
 * Shows the model's rows in a grid and redraws it only when something visible has changed. The
 * constructor builds the fixed widgets and connects the picker, the checkbox and the store and
 * data-window signals; all of them end in refresh(), which is also called once at the end to fill
 * the page. The picker and checkbox handlers first write the choice into the model, then refresh()
 * reads everything back from it. refresh() compares the new choices and rows with the ones last
 * shown, and leaves matching widgets in place.
 */
#include "views/roster/athlete_best_times_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/data_window_showing_line.h"
#include "ui/data_window_store.h"
#include "ui/kit_style.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace athlete_best_times_view {
namespace {

bool sameChoices(const std::vector<AthleteStandardChoice>& a, const std::vector<AthleteStandardChoice>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const AthleteStandardChoice& x, const AthleteStandardChoice& y) {
                          return x.text == y.text && x.id == y.id;
                      });
}

// Compares the finished display texts, so a database change that alters none of them does not
// count as a change.
bool sameRows(const std::vector<AthleteBestRow>& a, const std::vector<AthleteBestRow>& b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const AthleteBestRow& x, const AthleteBestRow& y) {
        return x.event == y.event && x.name == y.name && x.cells == y.cells;
    });
}

// Plain text keeps a meet name containing something like <b> from being read as rich text by
// QLabel.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A sideways-scrolling area as tall as its content (and its scroll bar).
class GridScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // The usual width, but the full content height, as there is no vertical scrolling to reach
    // hidden rows.
    QSize sizeHint() const override { return QSize(QScrollArea::sizeHint().width(), contentHeight()); }
    // A minimum width of 0 lets the area shrink below the grid's width; the sideways scroll bar
    // then takes over.
    QSize minimumSizeHint() const override { return QSize(0, contentHeight()); }

private:
    int contentHeight() const
    {
        const int content = widget() ? widget()->sizeHint().height() : 0;
        // Room for the scroll bar is counted even while it is hidden, so its appearance does not
        // cover the last row. With a content of 200, a bar of 14 and a frame of 0 the height is
        // 214.
        return content + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth();
    }
};

} // namespace
} // namespace athlete_best_times_view

AthleteBestTimesView::AthleteBestTimesView(StoreFace& store, DataWindowStore& dataWindow, const QUuid& athleteID,
                                           double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, dataWindow, athleteID), m_store(store), m_zoom(zoom)
{
    setObjectName(QStringLiteral("athleteBestTimes"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in one body, so that an athlete who is gone shows nothing.
    m_body = new QWidget(this);
    outer->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit::zoomedPixels(8, zoom));

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(athlete_best_times_view::plainLabel(localized(QStringLiteral("Standards tags")), m_body));
    m_standards = new QComboBox(m_body);
    m_standards->setObjectName(QStringLiteral("standardsTagsPicker"));
    m_standards->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only for a choice made by the user, so refresh() can set the index without
    // coming back here.
    connect(m_standards, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_standards->itemData(index);
        // The None row carries an empty string as its data, which becomes no standard set.
        m_model.setStandardID(data.isValid() && !data.toString().isEmpty()
                                  ? std::optional<QUuid>(QUuid::fromString(data.toString()))
                                  : std::nullopt);
        refresh();
    });
    pickerRow->addWidget(m_standards);
    pickerRow->addStretch(1);
    column->addLayout(pickerRow);

    m_showAll = new QCheckBox(localized(QStringLiteral("Show all")));
    m_showAll->setObjectName(QStringLiteral("bestTimesShowAll"));
    connect(m_showAll, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setShowAll(on);
        refresh();
    });
    m_line = new DataWindowShowingLine(&dataWindow, QString(), m_showAll, m_body);
    m_line->setZoom(zoom);
    column->addWidget(m_line);

    // Three courses with their meet lines are wider than a narrow inspector:
    // the grid alone scrolls sideways, the editor's other cards keep their width.
    m_gridArea = new athlete_best_times_view::GridScrollArea(m_body);
    m_gridArea->setObjectName(QStringLiteral("bestTimesGridArea"));
    m_gridArea->setFrameShape(QFrame::NoFrame);
    // Lets the grid grow with a wide area; in a narrow one it keeps its minimum size and scrolls.
    m_gridArea->setWidgetResizable(true);
    m_gridArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_gridArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_gridArea->viewport()->setAutoFillBackground(false);
    m_grid = new QWidget(m_gridArea);
    m_grid->setObjectName(QStringLiteral("bestTimesGrid"));
    m_gridArea->setWidget(m_grid);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(kit::zoomedPixels(14, zoom));
    m_gridLayout->setVerticalSpacing(kit::zoomedPixels(6, zoom));
    column->addWidget(m_gridArea);

    connect(&store, &StoreFace::databaseChanged, this, &AthleteBestTimesView::refresh);
    connect(&dataWindow, &DataWindowStore::windowChanged, this, &AthleteBestTimesView::refresh);
    connect(&dataWindow, &DataWindowStore::teamSeasonChanged, this, &AthleteBestTimesView::refresh);
    // Must come last, as refresh() uses the widgets created above.
    refresh();
}

void AthleteBestTimesView::refresh()
{
    m_body->setVisible(m_model.athleteExists());
    // The picker keeps its choice when the chosen set is deleted; it then
    // matches nothing and no cell carries a tag.
    {
        // clear(), addItem() and setCurrentIndex() can change the current index; the blocker keeps
        // the combo box from signalling that as news.
        const QSignalBlocker block(m_standards);
        std::vector<AthleteStandardChoice> choices = m_model.standardChoices();
        // Refilling only on a difference leaves the list alone during unrelated database changes.
        // The count is checked as well, so a box that is out of step with m_shownChoices is
        // refilled.
        if (!athlete_best_times_view::sameChoices(choices, m_shownChoices)
            || m_standards->count() != int(choices.size())) {
            m_standards->clear();
            for (const AthleteStandardChoice& choice : choices)
                m_standards->addItem(QString(choice.text).replace(QLatin1Char('&'), QStringLiteral("&&")),
                                     choice.id ? choice.id->toString() : QString());
            m_shownChoices = std::move(choices);
        }
        // Row 0 is None and the fallback: with rows None, A and B, a chosen B gives 2, and a
        // chosen set that was deleted gives 0.
        int current = 0;
        for (size_t i = 0; i < m_shownChoices.size(); ++i) {
            if (m_shownChoices[i].id && m_shownChoices[i].id == m_model.standardID())
                current = int(i);
        }
        if (m_standards->currentIndex() != current)
            m_standards->setCurrentIndex(current);
    }
    m_line->setVisible(m_model.showsWindowLine());
    m_line->setDetail(m_model.windowDetail());
    showChecked(m_showAll, m_model.showAll());

    // The grid is small (21 events at most): rebuilt whole when what it
    // shows changed.
    std::vector<AthleteBestRow> rows = m_model.rows();
    const qint64 paletteKey = palette().cacheKey();
    // m_shownRows is empty before the first build, so even an athlete without rows gets the
    // headings drawn. The palette counts because the labels get fixed colours when built.
    if (m_shownRows && m_shownPalette == paletteKey && athlete_best_times_view::sameRows(rows, *m_shownRows))
        return;
    m_shownPalette = paletteKey;
    // takeAt hands over the layout item but not its widget, so both are deleted; deleting a cell
    // box takes its labels along.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QPalette& palette = this->palette();
    const QColor secondary = kit::secondaryText(palette);
    const QColor accent = kit::accent(palette);
    const char* const headings[] = {"Event", "SCY", "SCM", "LCM"};
    for (int c = 0; c < 4; ++c) {
        QLabel* heading = athlete_best_times_view::plainLabel(localized(QString::fromLatin1(headings[c])), m_grid);
        heading->setFont(kit::font(kit::captionSize, m_zoom));
        kit::setTextColor(heading, secondary);
        m_gridLayout->addWidget(heading, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    int r = 1;
    for (const AthleteBestRow& row : rows) {
        m_gridLayout->addWidget(athlete_best_times_view::plainLabel(row.name, m_grid), r, 0,
                                Qt::AlignLeft | Qt::AlignTop);
        // Column 0 holds the event name, so course c sits in column c + 1, under its heading.
        for (int c = 0; c < 3; ++c) {
            const std::optional<AthleteBestCell>& cell = row.cells[size_t(c)];
            if (!cell) {
                QLabel* none = athlete_best_times_view::plainLabel(QStringLiteral("\u2014"), m_grid);
                kit::setTextColor(none, kit::tertiaryText(palette));
                m_gridLayout->addWidget(none, r, c + 1, Qt::AlignRight | Qt::AlignTop);
                continue;
            }
            auto* box = new QWidget(m_grid);
            box->setObjectName(QStringLiteral("bestCell"));
            auto* lines = new QVBoxLayout(box);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(0);
            auto* first = new QHBoxLayout;
            first->setSpacing(kit::zoomedPixels(4, m_zoom));
            // The stretch on the left pushes the time, tag and mark to the right edge, in line
            // with the meet below.
            first->addStretch(1);
            QLabel* time = athlete_best_times_view::plainLabel(cell->time, box);
            time->setObjectName(QStringLiteral("bestTime"));
            QFont mono = kit::font(kit::bodySize, m_zoom);
            mono.setStyleHint(QFont::Monospace);
            mono.setFamily(QStringLiteral("monospace"));
            time->setFont(mono);
            first->addWidget(time);
            if (!cell->tag.isEmpty()) {
                QLabel* tag = athlete_best_times_view::plainLabel(cell->tag, box);
                tag->setObjectName(QStringLiteral("standardTag"));
                tag->setFont(kit::font(kit::captionSize, m_zoom, QFont::Medium));
                QColor fill = kit::warning(palette);
                fill.setAlphaF(0.14);
                // HexArgb keeps the 0.14 alpha in the colour text; the plain name() form would
                // drop it and fill the tag solidly.
                tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; padding: 0 3px; }")
                                       .arg(accent.name(), fill.name(QColor::HexArgb)));
                first->addWidget(tag);
            }
            if (!cell->legMark.isEmpty()) {
                QLabel* mark = athlete_best_times_view::plainLabel(cell->legMark, box);
                mark->setObjectName(QStringLiteral("legMark"));
                mark->setFont(kit::font(kit::captionSize, m_zoom));
                kit::setTextColor(mark, secondary);
                first->addWidget(mark);
            }
            lines->addLayout(first);
            QLabel* meet = athlete_best_times_view::plainLabel(cell->meetLine, box);
            meet->setObjectName(QStringLiteral("bestMeet"));
            meet->setFont(kit::font(kit::captionSize, m_zoom, QFont::Medium));
            kit::setTextColor(meet, secondary);
            meet->setAlignment(Qt::AlignRight);
            lines->addWidget(meet);
            m_gridLayout->addWidget(box, r, c + 1, Qt::AlignRight | Qt::AlignTop);
        }
        ++r;
    }
    // An empty fifth column takes the spare width, so the four real ones stay together at the
    // left.
    m_gridLayout->setColumnStretch(4, 1);
    // The content height may have changed, so the outer layout has to ask GridScrollArea for its
    // size hints again.
    m_gridArea->updateGeometry();
    m_shownRows = std::move(rows);
}

} // namespace qvl
