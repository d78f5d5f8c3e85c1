/*
 * Shows a meet's sessions as editable rows and keeps the rows in step with the database. A
 * control's signal becomes a SessionsModel edit on the row's session ID, and the store's
 * databaseChanged signal then leads to refresh(). That either refills the present rows or, when
 * the list of IDs or its order has changed, builds new ones. Creating a row and filling it are
 * separate steps: makeRow() wires the controls and showRow() supplies the values.
 */
#include "views/meets/sessions_tab.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_form_controls.h"
#include "views/meets/meet_setup_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace sessions_tab {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

} // namespace
} // namespace sessions_tab

SessionsTab::SessionsTab(MeetEditorModel& editor, double zoom, QWidget* parent)
    : QWidget(parent), m_model(editor), m_zoom(zoom)
{
    setObjectName(QStringLiteral("sessionsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sessions_tab::px(8, zoom));
    // The rows have a layout of their own above the button, so rows added later still land above
    // "Add session".
    m_list = new QVBoxLayout;
    m_list->setSpacing(sessions_tab::px(8, zoom));
    column->addLayout(m_list);
    m_add = new QPushButton(localized(QStringLiteral("Add session")), this);
    m_add->setIcon(kit::symbol(QStringLiteral("calendar.badge.plus"), palette().color(QPalette::ButtonText)));
    column->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, [this] { m_model.addSession(); });
    connect(&editor.store(), &StoreFace::databaseChanged, this, &SessionsTab::refresh);
    refresh();
}

// Builds one row's widgets and connections without any session values; refresh() must call
// showRow() before the row is of use. The slots keep the session's ID, not its position, so they
// still reach the right session after others are added or removed.
SessionsTab::Row SessionsTab::makeRow(const QUuid& id)
{
    const double zoom = m_zoom;
    Row row;
    row.id = id;
    // Parent of all the row's widgets, so deleting this one box removes the row along with its
    // connections.
    row.box = new QWidget(this);
    auto* lines = new QVBoxLayout(row.box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(sessions_tab::px(4, zoom));
    const QFont small = kit::font(kit::smallControlSize, zoom);
    // Set on the box so that the controls inside inherit the small font.
    row.box->setFont(small);

    auto* first = new QHBoxLayout;
    first->setSpacing(sessions_tab::px(8, zoom));
    row.number = new StepperControl(row.box);
    row.number->setMinimumWidth(sessions_tab::px(90, zoom));
    first->addWidget(row.number);
    row.name = new QLineEdit(row.box);
    row.name->setPlaceholderText(localized(QStringLiteral("Name")));
    // Between 120 and 220 points; every row the same, so that the columns
    // line up whether or not a row shows its date.
    row.name->setFixedWidth(sessions_tab::px(180, zoom));
    first->addWidget(row.name);
    row.day = new StepperControl(row.box);
    row.day->setMinimumWidth(sessions_tab::px(100, zoom));
    first->addWidget(row.day);
    row.date = new OptionalDatePicker(QString(), row.box);
    first->addWidget(row.date);
    first->addStretch(1);
    row.remove = new QToolButton(row.box);
    row.remove->setAutoRaise(true);
    row.remove->setIcon(kit::symbol(QStringLiteral("xmark"), palette().color(QPalette::WindowText)));
    // By default a tool button with an icon shows the icon alone; the minus sign appears if the
    // icon is null. The accessible name below gives screen readers words for a button that shows
    // none.
    row.remove->setText(QStringLiteral("\u2212"));
    row.remove->setToolTip(localized(QStringLiteral("Remove this session")));
    row.remove->setAccessibleName(localized(QStringLiteral("Remove this session")));
    first->addWidget(row.remove);
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(sessions_tab::px(8, zoom));
    row.warmup = new QLineEdit(row.box);
    row.warmup->setPlaceholderText(localized(QStringLiteral("Warm-up")));
    row.warmup->setFixedWidth(sessions_tab::px(80, zoom));
    second->addWidget(row.warmup);
    row.start = new QLineEdit(row.box);
    row.start->setPlaceholderText(localized(QStringLiteral("Start")));
    row.start->setFixedWidth(sessions_tab::px(80, zoom));
    second->addWidget(row.start);
    auto* limits = new QLabel(localized(QStringLiteral("Limits")), row.box);
    kit::setTextColor(limits, kit::secondaryText(limits->palette()));
    second->addSpacing(sessions_tab::px(8, zoom));
    second->addWidget(limits);
    row.individual = new StepperControl(row.box);
    second->addWidget(row.individual);
    row.relay = new StepperControl(row.box);
    second->addWidget(row.relay);
    row.combined = new StepperControl(row.box);
    second->addWidget(row.combined);
    second->addStretch(1);
    lines->addLayout(second);

    auto* divider = new QFrame(row.box);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // A plain frame line is painted in the palette's WindowText colour, so that role is what has
    // to be changed to tint the divider.
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, kit::separator(dividerPalette));
    divider->setPalette(dividerPalette);
    lines->addWidget(divider);

    // Shared by the field slots below, each of which takes its own copy with the tab pointer and
    // the ID. Being a copy, it stays valid after makeRow() returns.
    const auto edit = [this, id](std::function<void(Session&)> change) { m_model.edit(id, change); };
    connect(row.number, &StepperControl::stepped, this, [edit](bool up) {
        // Steps from the number held by the session being edited, not from the one on display. The
        // range is the same one showRow() gives the control, so the edit and the buttons keep to
        // the same limits.
        edit([up](Session& s) { s.number = SessionsModel::numberRange.stepped(s.number, up); });
    });
    connect(row.day, &StepperControl::stepped, this,
            [edit](bool up) { edit([up](Session& s) { s.day = SessionsModel::dayRange.stepped(s.day, up); }); });
    connect(row.individual, &StepperControl::stepped, this, [edit](bool up) {
        edit([up](Session& s) { s.maxIndividual = SessionsModel::individualRange.stepped(s.maxIndividual, up); });
    });
    connect(row.relay, &StepperControl::stepped, this, [edit](bool up) {
        edit([up](Session& s) { s.maxRelay = SessionsModel::relayRange.stepped(s.maxRelay, up); });
    });
    connect(row.combined, &StepperControl::stepped, this, [edit](bool up) {
        edit([up](Session& s) { s.maxCombined = SessionsModel::combinedRange.stepped(s.maxCombined, up); });
    });
    // Runs on each keystroke, but not when code sets the text, so filling the field in a refresh
    // makes no edit. The inner lambda refers to the signal's text by reference and therefore
    // relies on the edit being carried out before this slot returns.
    connect(row.name, &QLineEdit::textEdited, this,
            [edit](const QString& text) { edit([&](Session& s) { s.name = text; }); });
    connect(row.warmup, &QLineEdit::textEdited, this,
            [edit](const QString& text) { edit([&](Session& s) { s.warmupTime = text; }); });
    connect(row.start, &QLineEdit::textEdited, this,
            [edit](const QString& text) { edit([&](Session& s) { s.startTime = text; }); });
    connect(row.date, &OptionalDatePicker::dateEdited, this,
            [edit](const std::optional<QDateTime>& date) { edit([&](Session& s) { s.date = date; }); });
    // Removing the session changes the list of IDs, so the refresh that follows replaces the row
    // holding this very button.
    connect(row.remove, &QToolButton::clicked, this, [this, id] { m_model.removeSession(id); });
    return row;
}

// Writes one session's values into an existing row. It may run while the user is typing in that
// row, because each stored keystroke can lead to a refresh.
void SessionsTab::showRow(const Row& row, const Session& session)
{
    row.number->setState(SessionsModel::numberLabel(session.number), session.number, SessionsModel::numberRange);
    showText(row.name, session.name);
    row.day->setState(SessionsModel::dayLabel(session.day), session.day, SessionsModel::dayRange);
    // An unchanged date is left alone, so an edit to another field doesn't disturb the picker.
    if (row.date->date() != session.date)
        row.date->setDate(session.date);
    showText(row.warmup, session.warmupTime);
    showText(row.start, session.startTime);
    row.individual->setState(SessionsModel::individualLabel(session.maxIndividual), session.maxIndividual,
                             SessionsModel::individualRange);
    row.relay->setState(SessionsModel::relayLabel(session.maxRelay), session.maxRelay, SessionsModel::relayRange);
    row.combined->setState(SessionsModel::combinedLabel(session.maxCombined), session.maxCombined,
                           SessionsModel::combinedRange);
}

// Keeps the existing widgets whenever the same sessions stand in the same order, so typing a name
// doesn't cost the field its focus or cursor. Otherwise all rows are rebuilt, with no attempt to
// move or reuse single ones.
void SessionsTab::refresh()
{
    const QList<Session> sessions = m_model.rows();
    // Sizes are compared first, which keeps the index into m_rows within bounds in the loop. Order
    // counts as well: with A as number 1 and B as 2, raising A to 2 leaves A first if it is stored
    // first, but raising it to 3 gives B, A and forces a rebuild.
    bool sameRows = qsizetype(m_rows.size()) == sessions.size();
    for (qsizetype i = 0; sameRows && i < sessions.size(); ++i)
        sameRows = m_rows[size_t(i)].id == sessions.at(i).id;
    if (!sameRows) {
        // Later, not now: the press that changed the rows may come from a
        // button inside one of them.
        for (Row& row : m_rows) {
            m_list->removeWidget(row.box);
            // The box remains a child of the tab until its deferred deletion, so it has to be
            // hidden or it would stay visible over the new rows.
            row.box->hide();
            row.box->deleteLater();
        }
        // Emptied before the new rows go in, so that row i again belongs to session i, as the last
        // loop expects.
        m_rows.clear();
        for (const Session& session : sessions) {
            m_rows.push_back(makeRow(session.id));
            m_list->addWidget(m_rows.back().box);
        }
    }
    // Runs for kept and new rows alike; for new ones it is the first time they receive values.
    for (qsizetype i = 0; i < sessions.size(); ++i)
        showRow(m_rows[size_t(i)], sessions.at(i));
}

} // namespace qvl
