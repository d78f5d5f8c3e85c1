/*
 * Shows the Scoring page as a lasting header, with the meet picker and format caption, above a
 * content area whose single pane is deleted and built anew from the page model. Changes of meet,
 * database or zoom don't alter the pane's widgets; they schedule a rebuild for a later turn of the
 * event loop, and several changes before it share that one rebuild. Clicks go to the model, and
 * the pane catches up when the store or the navigation signals a change.
 */
#include "views/scoring/scoring_view.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "ui/data_window_store.h"
#include "ui/empty_state.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/stat_tile.h"
#include "ui/symbol_icon.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_modifiers.h"
#include "views/scoring/score_grid.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl {

namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is painted in the widget's foreground colour, so setting the text colour
    // is what tints it.
    kit::setTextColor(line, kit::separator(line->palette()));
    return line;
}

QPushButton* toolButton(const QString& objectName, const QString& text, const QString& symbol, double zoom,
                        QWidget* parent)
{
    // A single "&" in a button's text marks a shortcut key and isn't drawn. Doubling it after
    // localising makes "A & B" into "A && B", which shows as "A & B".
    auto* button = new QPushButton(symbolIcon(symbol, parent->palette()),
                                   QString(localized(text)).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
    button->setObjectName(objectName);
    button->setFont(kit::font(kit::smallControlSize, zoom));
    button->setIconSize(QSize(px(14, zoom), px(14, zoom)));
    return button;
}

EmptyState* emptyState(const ScoringEmptyText& text, double zoom, QWidget* parent)
{
    auto* empty = new EmptyState(text.icon, localized(text.title), localized(text.message), parent);
    empty->setZoom(zoom);
    return empty;
}

} // namespace

MeetScoringView::MeetScoringView(const PageEnvironment& environment)
    : MeetScoringView(environment.store, environment.navigation, environment.dataWindow, UserDefaults::standard())
{
}

// The store, navigation and defaults are held by reference, here or in the model, so they must
// outlive the view.
MeetScoringView::MeetScoringView(StoreFace& store, PageNavigation& navigation, DataWindowStore& dataWindow,
                                 UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), m_store(store), m_navigation(navigation), m_model(store, navigation, defaults)
{
    setObjectName(QStringLiteral("scoringView"));
    installKitSymbols();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("scoringHeader"));
    auto* row = new QHBoxLayout(header);
    ZoomedPadding::apply(header, kAllEdges, 8);
    m_picker = new WindowedMeetPicker(&dataWindow, localized(QStringLiteral("Meet")),
                                      localized(QStringLiteral("Choose a meet\u2026")), true, header);
    ZoomedFlexibleFrame::apply(m_picker, {std::nullopt, std::nullopt, 420, std::nullopt, std::nullopt, std::nullopt});
    // The size hint now comes from the minimum length of 10 characters and not from the longest
    // meet name, so one long name can't force the header wide.
    m_picker->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->comboBox()->setMinimumContentsLength(10);
    // A choice only goes to the navigation. Its meetIDChanged signal, connected below, brings the
    // pane up to date, so a meet chosen elsewhere takes the same path.
    connect(m_picker, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& meet) { m_navigation.setMeetID(meet); });
    m_format = new QLabel(header);
    m_format->setObjectName(QStringLiteral("scoringFormat"));
    m_format->setTextFormat(Qt::PlainText);
    row->addWidget(m_picker, 1);
    row->addWidget(m_format);
    row->addStretch(1);
    layout->addWidget(header);
    layout->addWidget(divider(this));

    // This holder and its layout last as long as the view; rebuild() swaps the one pane inside and
    // finds the holder again through the layout's parentWidget().
    auto* area = new QWidget(this);
    m_contentLayout = new QVBoxLayout(area);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area, 1);

    connect(&navigation, &PageNavigation::meetIDChanged, this, &MeetScoringView::scheduleRebuild);
    connect(&store, &StoreFace::databaseChanged, this, &MeetScoringView::scheduleRebuild);
    connect(&store, &StoreFace::databaseSwitched, this, &MeetScoringView::scheduleRebuild);
    // Run directly, not scheduled, so the view already has its pane when the constructor returns.
    rebuild();
}

// Looks in the current pane only, so the result is null for a button that pane doesn't have. The
// pointer is good until the next rebuild deletes the pane; don't store it.
QPushButton* MeetScoringView::button(const QString& objectName) const
{
    return m_content ? m_content->findChild<QPushButton*>(objectName) : nullptr;
}

ScoreGrid* MeetScoringView::grid() const
{
    return m_content ? m_content->findChild<ScoreGrid*>() : nullptr;
}

// The rebuild has to wait for the event loop. An edit started by a click can signal a change while
// that button is still delivering clicked(), and rebuilding at that moment would delete the button
// under its own signal.
void MeetScoringView::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // With the view as context object, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a change signalled during it schedules another one and
        // isn't lost.
        m_rebuildPending = false;
        rebuild();
    });
}

void MeetScoringView::rebuild()
{
    const double zoom = ZoomEnvironment::zoom(this);
    // The list goes in before the selection, which names one of its meets.
    m_picker->setMeets(m_store.db().meets);
    m_picker->setSelection(m_navigation.meetID());
    m_format->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_format, kit::secondaryText(palette()));
    const std::optional<QString> format = m_model.formatCaption();
    m_format->setVisible(format.has_value());
    m_format->setText(format.value_or(QString()));

    // Deleting the pane also takes it out of the layout and drops its buttons' connections. The
    // pointer dangles until the switch sets it again, so nothing in between may call button() or
    // grid(), and a new ScoringPane value needs a case here.
    delete m_content;
    QWidget* area = m_contentLayout->parentWidget();
    switch (m_model.pane()) {
    case ScoringPane::noMeet:
        m_content = emptyState(ScoringPageModel::Texts::noMeet(), zoom, area);
        break;
    case ScoringPane::unscored:
        m_content = makeDisabledPane(area, zoom);
        break;
    case ScoringPane::scored:
        m_content = makeScoredPane(area, zoom);
        break;
    }
    m_contentLayout->addWidget(m_content);
    // A child made after its parent is on screen starts hidden, so the new pane is shown
    // explicitly.
    m_content->show();
}

QWidget* MeetScoringView::makeDisabledPane(QWidget* parent, double zoom)
{
    using Texts = ScoringPageModel::Texts;
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("scoringDisabledPane"));
    auto* column = new QVBoxLayout(pane);
    const int pad = px(16, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(px(14, zoom));
    EmptyState* empty = emptyState(Texts::unscored(), zoom, pane);
    // The cap keeps the buttons close under the text; the stretch at the end of the column takes
    // up the remaining height.
    empty->setMaximumHeight(px(240, zoom));
    column->addWidget(empty);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* score = toolButton(QStringLiteral("scoreMeetButton"), m_model.scoreButtonText(),
                                    QStringLiteral("checkmark.circle"), zoom, pane);
    score->setDefault(true);
    QPalette prominent = score->palette();
    prominent.setColor(QPalette::Button, kit::accent(prominent));
    prominent.setColor(QPalette::ButtonText, Qt::white);
    score->setPalette(prominent);
    // toolButton() coloured the icon from the parent's palette. It is replaced in white to match
    // the text on the accent colour.
    score->setIcon(symbolIcon(QStringLiteral("checkmark.circle"), QColor(Qt::white)));
    buttons->addWidget(score);
    QPushButton* settings = toolButton(QStringLiteral("openScoringSettingsButton"), Texts::openScoringSettings(),
                                       QStringLiteral("slider.horizontal.3"), zoom, pane);
    buttons->addWidget(settings);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(score, &QPushButton::clicked, this, [this] { m_model.scoreMeet(); });
    // True makes this meet the navigation's as well; the scored pane's settings button passes
    // false and leaves the navigation's meet alone.
    connect(settings, &QPushButton::clicked, this, [this] { m_model.openScoringSettings(true); });
    return pane;
}

QWidget* MeetScoringView::makeScoredPane(QWidget* parent, double zoom)
{
    using Texts = ScoringPageModel::Texts;
    auto* pane = new QWidget(parent);
    pane->setObjectName(QStringLiteral("scoringPane"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout;
    const int margin = px(8, zoom);
    toolbar->setContentsMargins(margin, margin, margin, margin);
    toolbar->setSpacing(px(6, zoom));
    QPushButton* assign = toolButton(QStringLiteral("assignPlacesButton"), Texts::assignPlaces(),
                                     QStringLiteral("list.number"), zoom, pane);
    assign->setToolTip(localized(Texts::assignPlacesHelp()));
    toolbar->addWidget(assign);
    QPushButton* recalculate = toolButton(QStringLiteral("recalculatePointsButton"), Texts::recalculate(),
                                          QStringLiteral("arrow.clockwise"), zoom, pane);
    recalculate->setToolTip(localized(Texts::recalculateHelp()));
    // Off for a meet that is here just for its imported or typed points. The note further down has
    // the opposite condition, so it appears exactly when this button is disabled.
    recalculate->setEnabled(m_model.canRecalculate());
    toolbar->addWidget(recalculate);
    toolbar->addStretch(1);
    QPushButton* settings = toolButton(QStringLiteral("scoringSettingsButton"), Texts::scoringSettings(),
                                       QStringLiteral("slider.horizontal.3"), zoom, pane);
    toolbar->addWidget(settings);
    connect(assign, &QPushButton::clicked, this, [this] { m_model.assignPlaces(); });
    connect(recalculate, &QPushButton::clicked, this, [this] { m_model.recalculatePoints(); });
    connect(settings, &QPushButton::clicked, this, [this] { m_model.openScoringSettings(false); });
    // Asked each time the pane is built, so the print buttons depend on the hook being set by
    // then.
    if (m_model.canPrint()) {
        QPushButton* teamScores = toolButton(QStringLiteral("printTeamScoresButton"), Texts::printTeamScores(),
                                             QStringLiteral("printer"), zoom, pane);
        QPushButton* running = toolButton(QStringLiteral("printRunningScoreButton"), Texts::printRunningScore(),
                                          QStringLiteral("doc.text"), zoom, pane);
        toolbar->addWidget(teamScores);
        toolbar->addWidget(running);
        connect(teamScores, &QPushButton::clicked, this, [this] { m_model.print(ScoreReport::teamScores); });
        connect(running, &QPushButton::clicked, this, [this] { m_model.print(ScoreReport::runningScore); });
    }
    column->addLayout(toolbar);

    if (m_model.showsNote()) {
        auto* note = new QWidget(pane);
        note->setObjectName(QStringLiteral("scoringNote"));
        auto* noteRow = new QHBoxLayout(note);
        noteRow->setContentsMargins(margin, 0, margin, px(6, zoom));
        noteRow->setSpacing(px(4, zoom));
        const QColor secondary = kit::secondaryText(palette());
        auto* icon = new QLabel(note);
        icon->setPixmap(symbolIcon(QStringLiteral("info.circle"), secondary).pixmap(px(12, zoom), px(12, zoom)));
        noteRow->addWidget(icon);
        auto* text = new QLabel(localized(Texts::note()), note);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(kit::font(kit::captionSize, zoom));
        kit::setTextColor(text, secondary);
        noteRow->addWidget(text, 1);
        column->addWidget(note);
    }
    column->addWidget(divider(pane));

    const std::vector<ScoreTileText> tiles = m_model.tiles();
    // No team scores means no tiles and no grid: the empty state takes the rest of the column,
    // while the toolbar above stays, so places can still be assigned.
    if (tiles.empty()) {
        column->addWidget(emptyState(Texts::noResults(), zoom, pane), 1);
        return pane;
    }

    auto* strip = new QScrollArea(pane);
    strip->setObjectName(QStringLiteral("scoreTiles"));
    strip->setFrameShape(QFrame::NoFrame);
    // Always on, so the bar takes the same height for two teams as for twenty and the fixed height
    // worked out below leaves room for it.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row grow to the strip's width when there are few tiles; the trailing stretch then
    // keeps them to the left.
    strip->setWidgetResizable(true);
    auto* tileRow = new QWidget(strip);
    auto* tileLayout = new QHBoxLayout(tileRow);
    const int tilePad = px(12, zoom);
    tileLayout->setContentsMargins(tilePad, tilePad, tilePad, tilePad);
    tileLayout->setSpacing(px(10, zoom));
    for (const ScoreTileText& text : tiles) {
        auto* tile = new StatTile(text.title, text.value, text.icon, StatTone::brand, text.standout, tileRow);
        tile->setZoom(zoom);
        // Equal widths make the row's length depend on the number of teams: at zoom 1, five tiles
        // need 5 × 280 plus four gaps of 10 and two margins of 12, or 1464, and a narrower strip
        // scrolls.
        tile->setFixedWidth(px(280, zoom));
        tileLayout->addWidget(tile);
    }
    tileLayout->addStretch(1);
    strip->setWidget(tileRow);
    // Measured after the tiles are in the row, since the size hint comes from them. Adding the
    // bar's height keeps it from covering the tiles' lower edge: a row of 90 with a bar of 15
    // gives 105.
    strip->setFixedHeight(tileRow->sizeHint().height() + strip->horizontalScrollBar()->sizeHint().height());
    column->addWidget(strip);
    column->addWidget(divider(pane));

    auto* grid = new ScoreGrid(zoom, pane);
    // Lines and team columns are read in the same call, with no return to the event loop between
    // them, so they describe the same state of the meet.
    grid->setLines(m_model.scoreLines(), m_model.scoringTeamIDs(), m_store.db(), m_store.index());
    column->addWidget(grid, 1);
    return pane;
}

// Fonts, margins and icon sizes are fixed in pixels when a pane is built, so a zoom change needs a
// rebuild. The event still goes on to QWidget for its normal handling.
bool MeetScoringView::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType())
        scheduleRebuild();
    return QWidget::event(event);
}

} // namespace qvl
