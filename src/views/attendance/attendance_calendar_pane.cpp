/*
 * Shows a team's month beside the sessions of the selected day and turns clicks into calls on
 * m_model. The constructor makes the outer layout, build() fills it with widgets, and refresh()
 * copies the model's state into them; build() leaves the titles and segments blank, so a refresh
 * has to follow it. Button and grid handlers change the model first and call refresh() at once,
 * while store signals and a rebuild for a new zoom go through m_refresh. The last step of
 * refresh() is refreshSessionArea(), which leaves either an editor or an empty state in the
 * right-hand column.
 */
#include "views/attendance/attendance_calendar_pane.h"

#include "model/localization.h"
#include "model/team.h"
#include "store/store_face.h"
#include "ui/brand_palette.h"
#include "ui/coalesced_call.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/symbol_icon.h"
#include "ui/zoom_environment.h"
#include "views/attendance/attendance_day_editor.h"
#include "views/attendance/attendance_month_grid.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace attendance_calendar_pane {
namespace {

QLabel* paneLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so a title holding "<" or "&" shows those characters as they stand instead of
    // being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// The text is localized here, so callers pass the untranslated string; an empty symbol gives a
// button without an icon. Auto-default is switched off so that Return doesn't press one of these
// buttons if the pane sits inside a dialog.
QPushButton* smallButton(const QString& text, const QString& symbol, const QFont& font, QWidget* parent)
{
    auto* button = new QPushButton(localized(text), parent);
    if (!symbol.isEmpty())
        button->setIcon(symbolIcon(symbol, parent->palette()));
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

// The legend's marks: a rounded swatch of the accent at an opacity, or the
// session dot.
QLabel* legendMark(bool dot, double opacity, double zoom, QWidget* parent)
{
    const qreal ratio = parent->devicePixelRatioF();
    const QSizeF size = dot ? QSizeF(6 * zoom, 6 * zoom) : QSizeF(12 * zoom, 10 * zoom);
    // The pixmap is sized in device pixels but painted in logical ones. At zoom 1 on a screen with
    // ratio 2, the 12 by 10 swatch gets 24 by 20 pixels, and the drawing below still uses 12 by
    // 10. Without the ratio the mark would look blurred on such a screen.
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (dot) {
        p.setBrush(brandAqua());
        p.drawEllipse(QRectF(QPointF(0, 0), size));
    } else {
        // Only the swatch uses the opacity; the dot is painted in its full colour whatever value
        // the caller passes.
        QColor colour = brandAccent().resolved(parent);
        colour.setAlphaF(float(opacity));
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), size), 3 * zoom, 3 * zoom);
        p.fillPath(path, colour);
    }
    // The painter is closed before the label takes the pixmap, since a pixmap shouldn't be copied
    // while it is still being painted on.
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

// The month card's face: the brand's card fill and a thin outline.
class MonthCard : public QWidget {
public:
    MonthCard(double zoom, QWidget* parent) : QWidget(parent), m_zoom(zoom) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal radius = 10 * m_zoom;
        QPainterPath path;
        // The inset of 0.25 is half the 0.5 pen. The stroke runs along the middle of the path, so
        // on the left it covers 0 to 0.5 and stays inside the widget; without the inset its outer
        // half would be clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
        // Both colours are resolved at every paint rather than stored, so a repaint picks up
        // whatever they resolve to for this widget at that moment.
        p.fillPath(path, brandSurface().resolved(this));
        p.setPen(QPen(brandLine().resolved(this), 0.5));
        p.drawPath(path);
    }

private:
    // Fixed for the card's lifetime: a new zoom makes build() create another card instead of
    // updating this one.
    double m_zoom;
};

} // namespace
} // namespace attendance_calendar_pane

using namespace attendance_calendar_pane;

AttendanceCalendarPane::AttendanceCalendarPane(StoreFace& store, const QUuid& teamID, QWidget* parent,
                                               AttendanceCalendarModel::Clock clock)
    : QWidget(parent), m_store(store), m_model(store, teamID, std::move(clock))
{
    setObjectName(QStringLiteral("attendanceCalendarPane"));
    installKitSymbols();
    m_refresh = new CoalescedCall(this, [this] { refresh(); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
    connect(&store, &StoreFace::databaseChanged, this, [this] { m_refresh->schedule(); });
    connect(&store, &StoreFace::databaseSwitched, this, [this] { m_refresh->schedule(); });
    // The model settles its selected session before the first refresh() asks for the shown
    // session, which decides both the checked segment and the editor.
    m_model.syncSelectedSession();
    refresh();
}

AttendanceCalendarPane::~AttendanceCalendarPane()
{
    // The callback captures this and reaches into the model and the widgets. Deleting it here, in
    // the destructor's body, ends it while those members still exist.
    delete m_refresh;
}

// Creates every widget afresh and overwrites the member pointers to them, so it runs once from the
// constructor and again from event() after the old widgets have been taken out of the layout. It
// needs the outer QHBoxLayout to be in place already, and it sets no day, month or session
// content.
void AttendanceCalendarPane::build()
{
    // Kept in the member as well as used here: refresh() sizes the segment font with it,
    // refreshSessionArea() the empty state, and event() compares against it to tell whether a
    // rebuild is due.
    m_zoom = ZoomEnvironment::zoom(this);
    const double zoom = m_zoom;
    const auto px = [zoom](double points) { return kit::zoomedPixels(points, zoom); };
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    const QFont small = kit::font(kit::smallControlSize, zoom);
    const QFont caption = kit::font(kit::captionSize, zoom);

    // ----- calendar column -----
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("calendarColumn"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No wider than the month needs, so the day beside it keeps room for
    // whole names in the smallest window.
    scroll->setMinimumWidth(px(350));
    scroll->setMaximumWidth(px(460));
    auto* calendar = new QWidget(scroll);
    auto* column = new QVBoxLayout(calendar);
    column->setContentsMargins(px(12), px(12), px(12), px(12));
    column->setSpacing(px(12));

    auto* monthHeader = new QHBoxLayout;
    auto* previous = new QToolButton(calendar);
    previous->setObjectName(QStringLiteral("previousMonth"));
    previous->setIcon(symbolIcon(QStringLiteral("chevron.left"), palette()));
    previous->setToolTip(localized(QStringLiteral("Previous month")));
    previous->setAccessibleName(localized(QStringLiteral("Previous month")));
    // The handlers in this method capture this and not the widgets, so they work on whatever the
    // member pointers refer to when the click arrives.
    connect(previous, &QToolButton::clicked, this, [this] {
        m_model.shiftMonth(-1);
        refresh();
    });
    m_monthTitle = paneLabel(QString(), kit::font(kit::title3Size, zoom, QFont::DemiBold), calendar);
    m_monthTitle->setObjectName(QStringLiteral("monthTitle"));
    // A minimum width with centred text keeps the next-month arrow from shifting between short and
    // long month names, as long as the name fits in it.
    m_monthTitle->setMinimumWidth(px(160));
    m_monthTitle->setAlignment(Qt::AlignCenter);
    auto* next = new QToolButton(calendar);
    next->setObjectName(QStringLiteral("nextMonth"));
    next->setIcon(symbolIcon(QStringLiteral("chevron.right"), palette()));
    next->setToolTip(localized(QStringLiteral("Next month")));
    next->setAccessibleName(localized(QStringLiteral("Next month")));
    connect(next, &QToolButton::clicked, this, [this] {
        m_model.shiftMonth(1);
        refresh();
    });
    auto* today = smallButton(QStringLiteral("Today"), QString(), small, calendar);
    today->setObjectName(QStringLiteral("todayButton"));
    connect(today, &QPushButton::clicked, this, [this] {
        m_model.goToToday();
        refresh();
    });
    monthHeader->addWidget(previous);
    monthHeader->addWidget(m_monthTitle);
    monthHeader->addWidget(next);
    monthHeader->addStretch(1);
    monthHeader->addWidget(today);
    column->addLayout(monthHeader);

    auto* card = new MonthCard(zoom, calendar);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(px(12), px(12), px(12), px(12));
    cardColumn->setSpacing(px(6));
    m_grid = new AttendanceMonthGrid(card);
    m_grid->setZoom(zoom);
    // The grid only reports the day. The selection itself is kept by the model, and refresh()
    // hands the grid new cells that reflect it.
    connect(m_grid, &AttendanceMonthGrid::daySelected, this, [this](const QDateTime& day) {
        m_model.selectDay(day);
        refresh();
    });
    cardColumn->addWidget(m_grid);
    auto* legend = new QHBoxLayout;
    legend->setSpacing(px(12));
    const QFont legendFont = kit::font(kit::captionSize, zoom, QFont::Medium);
    const struct {
        bool dot;
        double opacity;
        QString text;
    } items[] = {{false, 0.08, localized(QStringLiteral("In season"))},
                 {false, 0.22, localized(QStringLiteral("Today"))},
                 {true, 1.0, sharedLocalizer().localizedString(QStringLiteral("attendance.session"), QStringLiteral("Session"))}};
    // The texts in the table are already localized, so they go straight to paneLabel(). The marks
    // and labels are children of the card, and the nested layouts only place them.
    for (const auto& item : items) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(px(4));
        entry->addWidget(legendMark(item.dot, item.opacity, zoom, card));
        QLabel* text = paneLabel(item.text, legendFont, card);
        kit::setTextColor(text, kit::secondaryText(palette()));
        entry->addWidget(text);
        legend->addLayout(entry);
    }
    legend->addStretch(1);
    cardColumn->addLayout(legend);
    column->addWidget(card);

    auto* season = new FormCard(QStringLiteral("Season"),
                                QStringLiteral("Days in the team's season are shaded. Days outside it stay usable."),
                                calendar);
    season->setZoom(zoom);
    m_seasonStart = new OptionalDatePicker(localized(QStringLiteral("Season start")), season);
    m_seasonEnd = new OptionalDatePicker(localized(QStringLiteral("Season end")), season);
    m_seasonStart->setObjectName(QStringLiteral("seasonStart"));
    m_seasonEnd->setObjectName(QStringLiteral("seasonEnd"));
    // Unlike the button handlers, these two don't call refresh(). What a new date changes
    // elsewhere in the pane appears at the next refresh, such as the one scheduled when the store
    // reports a database change.
    connect(m_seasonStart, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setSeasonDate(AttendanceSeasonEnd::start, date); });
    connect(m_seasonEnd, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& date) { m_model.setSeasonDate(AttendanceSeasonEnd::end, date); });
    m_goToSeason = smallButton(QStringLiteral("Go to season start"), QString(), small, season);
    m_goToSeason->setObjectName(QStringLiteral("goToSeasonStart"));
    connect(m_goToSeason, &QPushButton::clicked, this, [this] {
        m_model.goToSeasonStart();
        refresh();
    });
    season->contentLayout()->addWidget(m_seasonStart);
    season->contentLayout()->addWidget(m_seasonEnd);
    season->contentLayout()->addWidget(m_goToSeason, 0, Qt::AlignLeft);
    column->addWidget(season);
    column->addStretch(1);
    // The scroll area takes ownership of the filled column, so dropping the scroll area in event()
    // removes the header, the card and the season form with it.
    scroll->setWidget(calendar);
    // The factors 4 and 6 share the width, within the limits set above. Leaving the divider aside,
    // 1000 points at zoom 1 give the month 400, which lies between 350 and 460; 1400 would give it
    // 560, so it stops at 460 and the day takes the rest.
    layout->addWidget(scroll, 4);
    layout->addWidget(kit::divider(Qt::Vertical, this));

    // ----- day column -----
    auto* day = new QWidget(this);
    day->setObjectName(QStringLiteral("dayColumn"));
    auto* dayColumn = new QVBoxLayout(day);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(0);
    // At least 420 points wide, and wider when its rows need it: beside the
    // month it still fits the smallest window.
    dayColumn->addSpacerItem(new QSpacerItem(px(420), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* header = new QWidget(day);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(px(10), px(10), px(10), px(10));
    headerColumn->setSpacing(px(6));
    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(px(2));
    m_dayTitle = paneLabel(QString(), kit::font(kit::headlineSize, zoom, QFont::Bold), header);
    m_dayTitle->setObjectName(QStringLiteral("dayTitle"));
    m_daySummary = paneLabel(QString(), caption, header);
    m_daySummary->setObjectName(QStringLiteral("daySummary"));
    kit::setTextColor(m_daySummary, kit::secondaryText(palette()));
    titles->addWidget(m_dayTitle);
    titles->addWidget(m_daySummary);
    titleRow->addLayout(titles);
    titleRow->addStretch(1);
    // This button stays visible on every day, while refresh() shows the two add buttons below only
    // for slots the day lacks.
    m_allPresent = smallButton(QStringLiteral("All Present"), QStringLiteral("checkmark.circle.fill"), small, header);
    m_allPresent->setObjectName(QStringLiteral("allPresentButton"));
    m_allPresent->setToolTip(
        localized(QStringLiteral("Mark every athlete present in every session today (creates a session if none exists)")));
    connect(m_allPresent, &QPushButton::clicked, this, [this] {
        m_model.markAllPresent();
        refresh();
    });
    m_addAM = smallButton(QStringLiteral("Add AM session"), QStringLiteral("plus"), small, header);
    m_addAM->setObjectName(QStringLiteral("addAMSession"));
    connect(m_addAM, &QPushButton::clicked, this, [this] {
        m_model.addSession(AttendanceSession::am);
        refresh();
    });
    m_addPM = smallButton(QStringLiteral("Add PM session"), QStringLiteral("plus"), small, header);
    m_addPM->setObjectName(QStringLiteral("addPMSession"));
    connect(m_addPM, &QPushButton::clicked, this, [this] {
        m_model.addSession(AttendanceSession::pm);
        refresh();
    });
    // The day's actions on their own line under its title: beside a long
    // date they would push the pane past the window's edge.
    headerColumn->addLayout(titleRow);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(px(6));
    actions->addWidget(m_allPresent);
    actions->addWidget(m_addAM);
    actions->addWidget(m_addPM);
    actions->addStretch(1);
    headerColumn->addLayout(actions);
    m_segmentBox = new QWidget(header);
    m_segmentRow = new QHBoxLayout(m_segmentBox);
    m_segmentRow->setContentsMargins(0, 0, 0, 0);
    m_segmentRow->setSpacing(0);
    m_segments = new QButtonGroup(this);
    // Exclusive, so checking one segment unchecks the others, and a click on the checked segment
    // can't leave the group with none chosen.
    m_segments->setExclusive(true);
    headerColumn->addWidget(m_segmentBox);
    m_note = paneLabel(QString(), caption, header);
    m_note->setObjectName(QStringLiteral("dayNote"));
    kit::setTextColor(m_note, brandSuccess().resolved(this));
    headerColumn->addWidget(m_note);
    dayColumn->addWidget(header);
    dayColumn->addWidget(kit::divider(Qt::Horizontal, day));
    // Left empty here. refreshSessionArea() adds the editor or the empty state to its layout
    // later, and the stretch gives that widget all the height below the header.
    m_sessionArea = new QWidget(day);
    m_sessionArea->setObjectName(QStringLiteral("sessionArea"));
    m_sessionLayout = new QVBoxLayout(m_sessionArea);
    m_sessionLayout->setContentsMargins(0, 0, 0, 0);
    dayColumn->addWidget(m_sessionArea, 1);
    layout->addWidget(day, 6);
}

void AttendanceCalendarPane::setTeamID(const QUuid& teamID)
{
    m_model.setTeamID(teamID);
    refresh();
}

// Returns null while the slot's button is hidden. Visibility is asked relative to the pane, so the
// answer is right even when the pane itself isn't on screen; isVisible() would be false for both
// buttons then.
QPushButton* AttendanceCalendarPane::addButton(AttendanceSession slot) const
{
    QPushButton* button = slot == AttendanceSession::am ? m_addAM : m_addPM;
    return button->isVisibleTo(const_cast<AttendanceCalendarPane*>(this)) ? button : nullptr;
}

QList<QToolButton*> AttendanceCalendarPane::sessionSegments() const
{
    QList<QToolButton*> segments;
    // The cast holds because refresh() puts nothing but QToolButtons into this group. They come in
    // the order they were added, which is the order of the model's segments.
    for (QAbstractButton* button : m_segments->buttons())
        segments.append(static_cast<QToolButton*>(button));
    return segments;
}

OptionalDatePicker* AttendanceCalendarPane::seasonPicker(AttendanceSeasonEnd which) const
{
    return which == AttendanceSeasonEnd::start ? m_seasonStart : m_seasonEnd;
}

// Rebuilds the pane only when the zoom really differs from the one it was laid out with, so a
// change event carrying the same zoom costs nothing. The event is passed on to QWidget in either
// case.
bool AttendanceCalendarPane::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom) {
        // Laid out again at the new size; the editor goes with it and is
        // made anew for the chosen session.
        QLayout* layout = this->layout();
        // Taking an item out of a layout hands over the item but not its widget, so both need
        // disposing of: the item at once, the widget later through the event loop. Hiding comes
        // first so that old and new columns aren't seen together until then.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        // Both widgets live inside the old day column and go with it. If these pointers were kept,
        // refreshSessionArea() would go on using widgets about to be deleted and leave the new
        // session area empty.
        m_editor = nullptr;
        m_empty = nullptr;
        build();
        m_refresh->schedule();
    }
    return QWidget::event(event);
}

void AttendanceCalendarPane::refreshNow()
{
    refresh();
}

// Copies the whole state of the model into the widgets, whatever it was that changed. It runs
// directly from handlers and also through m_refresh, so it has to give the same picture when
// repeated.
void AttendanceCalendarPane::refresh()
{
    m_monthTitle->setText(m_model.monthTitle());
    m_grid->setContent(m_model.weekdaySymbols(), m_model.cells());

    for (auto [picker, which] : {std::pair{m_seasonStart, AttendanceSeasonEnd::start},
                                 std::pair{m_seasonEnd, AttendanceSeasonEnd::end}}) {
        // With the picker's signals blocked, setting its date can't arrive at setSeasonDate() as
        // though the user had edited it.
        const QSignalBlocker block(picker);
        picker->setDate(m_model.seasonDate(which));
    }
    m_goToSeason->setVisible(m_model.canGoToSeasonStart());

    m_dayTitle->setText(m_model.dayTitle());
    m_daySummary->setText(localized(m_model.daySummary()));
    const QList<AttendanceSession> missing = m_model.missingSlots();
    // If the missing slots hold only pm, just the PM button shows; if the list is empty, both are
    // hidden.
    m_addAM->setVisible(missing.contains(AttendanceSession::am));
    m_addPM->setVisible(missing.contains(AttendanceSession::pm));

    // The segments are made anew each time. One of them may be the sender of the click that led
    // here, so it is deleted later rather than at once, which would destroy it inside its own
    // signal. The loop walks a copied list, so removing buttons from the group doesn't disturb it.
    for (QAbstractButton* button : m_segments->buttons()) {
        m_segments->removeButton(button);
        button->hide();
        button->deleteLater();
    }
    const QList<AttendanceSessionSegment> segments = m_model.segments();
    const std::optional<QUuid> shown = m_model.shownSessionID();
    const QFont small = kit::font(kit::smallControlSize, m_zoom);
    for (const AttendanceSessionSegment& segment : segments) {
        auto* button = new QToolButton(m_segmentBox);
        // A single ampersand in a button's text marks a shortcut letter and isn't drawn. Doubled,
        // "A & B" becomes "A && B" and shows as "A & B".
        button->setText(QString(segment.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setCheckable(true);
        // When no session is shown, the empty optional equals no ID, so every segment stays
        // unchecked.
        button->setChecked(shown == segment.sessionID);
        button->setFont(small);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Copied for the handler, because the list that segment refers to is gone by the time of a
        // click.
        const QUuid id = segment.sessionID;
        connect(button, &QToolButton::clicked, this, [this, id] {
            m_model.selectSession(id);
            refresh();
        });
        m_segments->addButton(button);
        m_segmentRow->addWidget(button);
    }
    m_segmentBox->setVisible(!segments.isEmpty());
    m_note->setVisible(m_model.note().has_value());
    m_note->setText(localized(m_model.note().value_or(QString())));
    refreshSessionArea();
}

// Swaps between editor and empty state. Each branch removes the other's widget and clears its
// pointer, since a pointer left behind would be used again at the next refresh.
void AttendanceCalendarPane::refreshSessionArea()
{
    const std::optional<QUuid> shown = m_model.shownSessionID();
    if (shown) {
        if (m_empty) {
            m_empty->hide();
            m_empty->deleteLater();
            m_empty = nullptr;
        }
        if (m_editor) {
            // An existing editor is pointed at the session instead of being replaced. This happens
            // at each refresh, even when the session is the same as before.
            m_editor->setEntryID(*shown);
        } else {
            m_editor = new AttendanceDayEditor(m_store, *shown, m_sessionArea);
            m_sessionLayout->addWidget(m_editor);
            m_editor->show();
        }
        return;
    }
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    const QString message = m_model.emptyMessage();
    // The message is kept as a property on the widget, so an empty state that already says the
    // same thing is left alone; one with another message is replaced.
    if (m_empty && m_empty->property("message").toString() == message)
        return;
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
    }
    auto* empty = new EmptyState(QStringLiteral("person.crop.circle.badge.checkmark"),
                                 localized(QStringLiteral("No attendance taken")), message, m_sessionArea);
    empty->setObjectName(QStringLiteral("noAttendanceTaken"));
    empty->setZoom(m_zoom);
    empty->setProperty("message", message);
    m_empty = empty;
    m_sessionLayout->addWidget(empty);
    empty->show();
}

} // namespace qvl
