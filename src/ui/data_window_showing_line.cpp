/*
 * Draws the menu line that names the current span of dates, and the popover for the custom dates,
 * both as views over a shared DataWindowStore. A pick copies the store's window, changes what was
 * picked and hands the copy back through setWindow; the store's windowChanged signal then runs
 * refresh in each connected view. Neither class keeps a window of its own, so several lines on one
 * store stay in step. The popover deletes itself when it closes, so the line tracks it through a
 * guarded pointer.
 */
#include "ui/data_window_showing_line.h"

#include "model/dates.h"
#include "model/localization.h"
#include "ui/data_window_store.h"
#include "ui/data_window_texts.h"
#include "ui/kit_style.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace {

// Uses the same calendar as storeCustomDate, so that a stored start of day is shown as the day
// that was picked.
QDate dayOf(const QDateTime& moment)
{
    return sharedGregorianCalendar().day(moment);
}

// Each pick stores the start of the picked day; the kind is not touched, so
// editing the dates under another kind only prepares the custom window.
void storeCustomDate(DataWindowStore* store, QDate day, bool isStart)
{
    // Noon only names a moment well inside the picked day, and startOfDay then moves it to that
    // day's beginning: a pick of 14 March becomes 14 March 12:00, then the start of 14 March.
    // Midnight would be a poor seed, since a clock change can skip it.
    const QDateTime start = sharedGregorianCalendar().startOfDay(QDateTime(day, QTime(12, 0)));
    // The whole window is copied so that the other date, the kind and the season start go back
    // unchanged. When the result equals the stored window, setWindow neither saves nor signals.
    DataWindow window = store->window();
    (isStart ? window.customStart : window.customEnd) = start;
    store->setWindow(window);
}

} // namespace

DataWindowCustomDatesPopover::DataWindowCustomDatesPopover(DataWindowStore* store, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_store(store), m_from(new QDateEdit(this)), m_to(new QDateEdit(this))
{
    // A popup closes on a click outside it, and this attribute then deletes it. Whoever keeps a
    // pointer to it needs a QPointer, as m_popover is.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    auto* title = new QLabel(localized(QStringLiteral("Show data from")), this);
    title->setFont(kit::font(kit::headlineSize, 1.0, QFont::Bold));
    column->addWidget(title);
    auto* form = new QFormLayout;
    for (QDateEdit* picker : {m_from, m_to}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(screenDateFormat());
    }
    form->addRow(localized(QStringLiteral("From")), m_from);
    form->addRow(localized(QStringLiteral("To")), m_to);
    column->addLayout(form);
    auto* note = new QLabel(localized(QStringLiteral("Meets whose start date, swims whose date and practices or "
                                                     "attendance days that fall between these dates.")),
                            this);
    note->setWordWrap(true);
    note->setFont(kit::font(kit::captionSize, 1.0));
    kit::setTextColor(note, kit::secondaryText(palette()));
    column->addWidget(note);
    setFixedWidth(320);

    // Both pickers write on every date change, and the store's answer comes back through refresh.
    // The first refresh below fills the pickers, which until then hold QDateEdit's own default
    // date.
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate day) { storeCustomDate(m_store, day, true); });
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate day) { storeCustomDate(m_store, day, false); });
    connect(m_store, &DataWindowStore::windowChanged, this, &DataWindowCustomDatesPopover::refresh);
    refresh();
}

void DataWindowCustomDatesPopover::refresh()
{
    // setDate emits dateChanged, which would write back to the store from inside a refresh.
    // Without the blockers, merely opening the popover would store dates that nobody picked.
    const QSignalBlocker fromBlocker(m_from);
    const QSignalBlocker toBlocker(m_to);
    m_from->setDate(dayOf(m_store->window().customStart));
    m_to->setDate(dayOf(m_store->window().customEnd));
}

DataWindowShowingLine::DataWindowShowingLine(DataWindowStore* store, const QString& detail, QWidget* trailing,
                                             QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_button(new QToolButton(this)),
      m_menu(new QMenu(this)),
      m_detail(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addWidget(m_detail, 0, Qt::AlignVCenter);
    // Adding the widget to this layout makes the line its parent, so the line deletes it from then
    // on.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the button, the detail and the trailing
    // control together at the leading edge.
    row->addStretch(1);

    m_button->setAutoRaise(true);
    // The button has no action of its own, so a click anywhere on it opens the menu at once.
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_button->setToolTip(localized(QStringLiteral("Which meets, swims, practices and attendance days are shown; "
                                                  "imports, exports, backups and sync are never limited")));
    m_button->setMenu(m_menu);
    kit::setTextColor(m_detail, kit::secondaryText(palette()));
    setDetail(detail);

    // Two signals are needed: the label is computed from the team season as well as the window, so
    // it can change while the window stays the same.
    connect(m_store, &DataWindowStore::windowChanged, this, &DataWindowShowingLine::refresh);
    connect(m_store, &DataWindowStore::teamSeasonChanged, this, &DataWindowShowingLine::refresh);
    // The label follows the clock: it is brought up to date whenever the
    // menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &DataWindowShowingLine::refresh);
    // setZoom ends in refresh, so this call also gives the button its first text, icon and menu.
    setZoom(1.0);
}

void DataWindowShowingLine::setDetail(const QString& detail)
{
    m_detail->setText(detail);
    // The layout gives a hidden label neither width nor spacing, so an empty detail leaves no gap
    // before the trailing control.
    m_detail->setVisible(!detail.isEmpty());
}

void DataWindowShowingLine::setZoom(double zoom)
{
    // Must be set before refresh runs, because refresh draws the icon at the size that m_zoom
    // gives.
    m_zoom = zoom;
    const QFont caption = kit::font(kit::captionSize, zoom);
    m_button->setFont(caption);
    m_detail->setFont(caption);
    const int glyph = kit::zoomedPixels(12, zoom);
    m_button->setIconSize(QSize(glyph, glyph));
    refresh();
}

void DataWindowShowingLine::refresh()
{
    const DataWindowKind kind = m_store->window().kind;
    m_button->setText(dataWindowShowingText(m_store->currentLabel()));
    // The outline symbol stands for all time and the filled one for every kind that limits the
    // dates, so a limit shows without reading the text.
    m_button->setIcon(kit::symbol(kind == DataWindowKind::all ? QStringLiteral("line.3.horizontal.decrease.circle")
                                                             : QStringLiteral("line.3.horizontal.decrease.circle.fill"),
                                  palette().color(QPalette::ButtonText), kit::zoomedPixels(12, m_zoom)));
    rebuildMenu();
}

void DataWindowShowingLine::rebuildMenu()
{
    // The menu is rebuilt while it is shown too; its actions stay alive until
    // the next turn of the event loop.
    const QList<QAction*> old = m_menu->actions();
    // A choice in the menu gets here from its own action's triggered signal, by way of setWindow
    // and windowChanged. Deleting the actions at once would destroy the one that is still
    // emitting. The separator is an action too, so it is removed with the rest.
    for (QAction* action : old) {
        m_menu->removeAction(action);
        action->deleteLater();
    }
    const DataWindowKind current = m_store->window().kind;
    const QIcon check = kit::symbol(QStringLiteral("checkmark"), palette().color(QPalette::Text), 14);
    for (const auto& entry : EnumTraits<DataWindowKind>::cases) {
        const DataWindowKind kind = entry.value;
        QAction* action = m_menu->addAction(dataWindowKindMenuText(kind));
        if (kind == current)
            action->setIcon(check);
        connect(action, &QAction::triggered, this, [this, kind] { chooseKind(kind); });
    }
    m_menu->addSeparator();
    // The extra item appears only under the custom kind, where the dates are in effect; under the
    // others, choosing custom opens the same popover.
    if (current == DataWindowKind::custom) {
        QAction* edit = m_menu->addAction(localized(QStringLiteral("Edit custom dates…")));
        connect(edit, &QAction::triggered, this, &DataWindowShowingLine::editCustomDates);
    }
    QAction* preferences = m_menu->addAction(localized(QStringLiteral("Show data from… in Preferences")));
    connect(preferences, &QAction::triggered, this, &DataWindowShowingLine::preferencesRequested);
}

void DataWindowShowingLine::chooseKind(DataWindowKind kind)
{
    // Handled apart from the stored kind, so that choosing custom again reopens the popover
    // although setWindow then finds nothing changed. The popover reads only the two dates, which a
    // change of kind leaves alone, so it may open first.
    if (kind == DataWindowKind::custom)
        openPopover();
    DataWindow window = m_store->window();
    window.kind = kind;
    m_store->setWindow(window);
}

void DataWindowShowingLine::editCustomDates()
{
    openPopover();
}

void DataWindowShowingLine::openPopover()
{
    // Keeps to one visible popover. One that has closed but still waits for its deletion counts as
    // not showing, so a new one can be opened right away.
    if (isShowingCustom())
        return;
    m_popover = new DataWindowCustomDatesPopover(m_store, this);
    m_popover->adjustSize();
    // A popup is placed in screen coordinates, so the button's lower left corner is converted
    // first: for a button 24 pixels high, that is its local point (0, 24).
    m_popover->move(m_button->mapToGlobal(QPoint(0, m_button->height())));
    m_popover->show();
}

} // namespace qvl
