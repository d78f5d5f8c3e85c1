/*
 * Builds the shell that diving sheets share: a borderless scroll area inside a FlowScope, with a
 * column into which a subclass puts its cards. The scope's FlowContext holds the current cell; the
 * cursor ring, the code fields, the row tint and the keyboard flow work from that one context. A
 * subclass fills m_grid, takes a flow from gridFlow() and hands it to the monitor. Actions from
 * the keyboard and from the footer buttons run the subclass's callback first and then its
 * refresh().
 */
#include "views/diving/diving_sheet_frame.h"

#include "ui/flow_context.h"
#include "ui/flow_field_tracker.h"
#include "ui/flow_scope.h"
#include "ui/form_card.h"
#include "ui/keyboard_flow_monitor.h"
#include "ui/kit_style.h"
#include "views/common/flow_cursor_ring.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

DivingSheetFrame::DivingSheetFrame(QWidget* parent) : EventPane(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scope = new FlowScope(this);
    auto* scopeLayout = new QVBoxLayout(m_scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_scope);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    m_content = new QWidget(scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(10);
    scroll->setWidget(m_content);
    scopeLayout->addWidget(scroll);
    outer->addWidget(m_scope);
    m_monitor = new KeyboardFlowMonitor(m_scope);
    // It only watches keys; it needs no place on screen.
    m_monitor->hide();
    m_ring = new FlowCursorRing(m_scope->context(), m_content);
}

DivingSheetFrame::~DivingSheetFrame()
{
    // ~QWidget deletes the scope and its context before ~QObject drops this object's connections.
    // A signal sent during that teardown would reach a slot of a subclass whose members are
    // already gone, so the link is cut here, while the scope still exists.
    m_scope->context()->disconnect(this);
}

FlowContext* DivingSheetFrame::flowContext() const
{
    return m_scope->context();
}

KeyboardFlow DivingSheetFrame::gridFlow(std::function<void(const FlowFocus&, const FlowAction&)> act)
{
    FlowContext* ctx = m_scope->context();
    KeyboardFlow flow;
    // Taken from m_grid as it stands now, so a subclass sets m_grid before it asks for a flow and
    // asks again after the rows or columns change.
    flow.grid = m_grid;
    flow.current = [ctx] { return ctx->at(); };
    flow.go = [this, ctx](const FlowFocus& cell) { ctx->move(cell, m_grid.cellKind(cell)); };
    flow.act = [this, act = std::move(act)](const FlowFocus& cell, const FlowAction& action) {
        act(cell, action);
        refresh();
    };
    flow.canEnter = [] { return false; };
    flow.enter = [] {};
    flow.release = [ctx] { ctx->dropSelection(); };
    return flow;
}

void DivingSheetFrame::dropRow(QWidget* row)
{
    // deleteLater() waits for the event loop. A hidden widget takes no room in a layout, so the
    // column closes up at once instead of showing the dropped row until then.
    row->hide();
    row->deleteLater();
}

void DivingSheetFrame::addRow(QVBoxLayout* layout, QWidget* row)
{
    layout->addWidget(row);
}

std::optional<QUuid> DivingSheetFrame::currentRow() const
{
    // With no current cell the result is empty, and tintCurrentRow() then clears the tint from the
    // rows.
    if (const std::optional<FlowFocus> at = m_scope->context()->at())
        return at->row;
    return std::nullopt;
}

QString DivingSheetFrame::currentRowSheet(const QString& objectName) const
{
    const QColor accent = kit::accent(palette());
    // The #name selector keeps the fill on the row itself and off the labels and fields inside it.
    // An accent of 0, 122, 255 gives rgba(0,122,255,0.14).
    return QStringLiteral("QWidget#%1 { background-color: rgba(%2,%3,%4,0.14); border-radius: 6px; }")
        .arg(objectName)
        .arg(accent.red())
        .arg(accent.green())
        .arg(accent.blue());
}

QLineEdit* DivingSheetFrame::makeCodeField(QWidget* row, const FlowFocus& cell, double zoom,
                                           std::function<void(const QString&)> edited)
{
    auto* field = new QLineEdit(row);
    field->setPlaceholderText(QStringLiteral("401B"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::zoomedPixels(13, zoom));
    field->setFont(mono);
    // The tracker also selects the whole code when the field takes the focus.
    (new FlowFieldTracker(field))->setFlow(FlowFieldFocus{m_scope->context(), cell});
    // textEdited comes from the user's typing and not from setText(), so the rewrite below does
    // not call `edited` a second time. Typing "401b" sends "401b" on and leaves "401B" in the
    // field.
    connect(field, &QLineEdit::textEdited, this, [field, edited = std::move(edited)](const QString& text) {
        edited(text);
        // Shows the stored case at once while keeping the cursor; blanks at
        // the ends go when the field is redrawn after the focus leaves.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText() puts the cursor at the end, which would throw off someone correcting the
            // middle of a code, so the position is saved and put back.
            const int cursor = field->cursorPosition();
            field->setText(upper);
            field->setCursorPosition(cursor);
        }
    });
    return field;
}

DivingSheetFrame::DiveListFooter DivingSheetFrame::addDiveListFooter(FormCard* card, std::function<void()> addDive,
                                                                      std::function<void()> removeLast)
{
    DiveListFooter footer;
    auto* row = new QHBoxLayout;
    footer.add = new QPushButton(QStringLiteral("Add dive"), card);
    footer.add->setIcon(kit::symbol(QStringLiteral("plus"), palette().color(QPalette::ButtonText)));
    footer.remove = new QPushButton(QStringLiteral("Remove last"), card);
    footer.remove->setIcon(kit::symbol(QStringLiteral("minus"), palette().color(QPalette::ButtonText)));
    footer.total = plainTextLabel(card);
    row->addWidget(footer.add);
    row->addWidget(footer.remove);
    row->addStretch(1);
    row->addWidget(footer.total);
    card->contentLayout()->addLayout(row);
    // The callback changes the data and refresh() then redraws from it; the other order would show
    // the list as it was before the click.
    connect(footer.add, &QPushButton::clicked, this, [this, addDive = std::move(addDive)] {
        addDive();
        refresh();
    });
    connect(footer.remove, &QPushButton::clicked, this, [this, removeLast = std::move(removeLast)] {
        removeLast();
        refresh();
    });
    return footer;
}

} // namespace qvl
