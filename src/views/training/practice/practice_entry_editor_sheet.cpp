/*
 * Builds a modal dialog around one model and keeps the two in step. Widgets are filled from the
 * model's draft before their signals are connected, so opening the sheet writes nothing back;
 * after that, user edits flow from the widgets into the model. Changes that start in the model,
 * such as the typing tools, set generation and photo import, run the other way: the old body is
 * noted, the model changes its draft, and showBody() writes the result into the editor while
 * m_syncing mutes the echo. The rows for leave times and generated sets are not patched but torn
 * down and rebuilt from the draft.
 */
#include "views/training/practice/practice_entry_editor_sheet.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "views/training/common/practice_picker_rows.h"
#include "views/training/common/practice_pickers.h"
#include "views/training/practice/practice_month_grid.h"
#include "views/training/practice/practice_sheets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace practice_entry_editor_sheet {
namespace {

// The one look of the practice sheets' text areas: a rounded outline in the
// separator colour around fixed-pitch text.
class OutlinedTextEdit : public QPlainTextEdit {
public:
    // The widget draws its own outline in paintEvent(), so the stock frame is switched off. The
    // zoom is applied here once; a later change of zoom does not reach an existing editor.
    OutlinedTextEdit(double size, double zoom, QWidget* parent) : QPlainTextEdit(parent)
    {
        setFrameShape(QFrame::NoFrame);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // QFont refuses a pixel size of zero or less, so a very small zoom is held at 1.
        mono.setPixelSize(std::max(1, kit::zoomedPixels(size, zoom)));
        setFont(mono);
        // Tab types a tab character into the text instead of moving to the next field.
        setTabChangesFocus(false);
        document()->setDocumentMargin(kit::zoomed(6, zoom));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints the text first, so the outline lies on top of it. Both go to the
        // viewport, since a scroll area shows its contents there and not on the widget itself.
        QPlainTextEdit::paintEvent(event);
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(kit::separator(palette()), 1));
        // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel. In
        // a viewport 200 wide it runs from 0.5 to 199.5 and the stroke fills the first and last
        // pixel columns whole; without the inset half of it would be clipped.
        p.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

QToolButton* toolButton(const QString& text, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    return button;
}

} // namespace
} // namespace practice_entry_editor_sheet

// Takes ownership of the model. The argument is moved from in the initialiser list, so the body
// must go through m_model; the parameter is null by then. The zoom is kept in m_zoom because the
// rows rebuilt later need the same scale as the widgets built here.
PracticeEntryEditorSheet::PracticeEntryEditorSheet(std::unique_ptr<PracticeEntryEditorModel> model, double zoom,
                                                   QWidget* parent)
    : QDialog(parent), m_model(std::move(model)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("practiceEntryEditorSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(m_model->sheetTitle());
    setFixedSize(kit::zoomedPixels(1000, zoom), kit::zoomedPixels(700, zoom));
    setFont(kit::font(kit::bodySize, zoom));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(layout);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    auto* split = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle can narrow a pane down to its minimum width but cannot fold it away.
    split->setChildrenCollapsible(false);
    split->addWidget(buildPracticePane());
    split->addWidget(buildSidePane());
    // Extra width goes to the practice pane alone. At a zoom of 1 the panes start at 670 and 330
    // of the 1000 pixels, before the splitter takes its handle off.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({kit::zoomedPixels(1000 - 330, zoom), kit::zoomedPixels(330, zoom)});
    layout->addWidget(split, 1);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    auto* footer = new QHBoxLayout();
    const int pad = kit::zoomedPixels(12, zoom);
    footer->setContentsMargins(pad, pad, pad, pad);
    m_copy = new QPushButton(localized(QStringLiteral("Copy text")), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take Return. With this off for Copy and Cancel, Return stays with Save.
    m_copy->setAutoDefault(false);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    m_cancel->setAutoDefault(false);
    m_save = new QPushButton(localized(QStringLiteral("Save")), this);
    m_save->setDefault(true);
    footer->addWidget(m_copy);
    footer->addStretch(1);
    footer->addWidget(m_cancel);
    footer->addWidget(m_save);
    layout->addLayout(footer);

    connect(m_copy, &QPushButton::clicked, this, [this] { m_model->copyText(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sheet closes only if the model reports success. After a failed save it stays open with
    // the draft intact, so the user can try again or cancel.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model->save())
            accept();
    });
    // These fill what the build methods left empty, so they must come after both panes exist: they
    // use m_blocksLayout, m_generatedLayout and the total labels, which are null until then.
    rebuildLeaveTimes();
    rebuildGeneratedSets();
    refreshTotal();
}

PracticeEntryEditorSheet::~PracticeEntryEditorSheet() = default;

// Adds three rows to the given layout: the heading with the source of the entry, then title, day
// and session, then team and group. The fields start from the draft and write each change straight
// back to it; nothing waits for Save except the store.
void PracticeEntryEditorSheet::buildHeader(QVBoxLayout* layout)
{
    const double z = m_zoom;
    auto* header = new QVBoxLayout();
    const int pad = kit::zoomedPixels(12, z);
    header->setContentsMargins(pad, pad, pad, pad);
    header->setSpacing(kit::zoomedPixels(8, z));

    auto* row1 = new QHBoxLayout();
    auto* title = new QLabel(m_model->sheetTitle(), this);
    title->setFont(kit::font(kit::title3Size, z, QFont::DemiBold));
    auto* source = new QLabel(this);
    // Without this QLabel guesses the format, and a label text that looks like markup would be
    // rendered as such. It is set before the text so that the guess is never made.
    source->setTextFormat(Qt::PlainText);
    source->setText(m_model->sourceLabel());
    source->setFont(kit::font(kit::captionSize, z));
    kit::setTextColor(source, kit::secondaryText(palette()));
    auto* sourceIcon = new QLabel(this);
    const int icon = kit::zoomedPixels(12, z);
    sourceIcon->setPixmap(kit::symbol(m_model->sourceSymbol(), kit::secondaryText(palette()), icon).pixmap(icon, icon));
    row1->addWidget(title);
    row1->addStretch(1);
    row1->addWidget(sourceIcon);
    row1->addWidget(source);
    header->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    row2->setSpacing(kit::zoomedPixels(10, z));
    m_title = new QLineEdit(m_model->draft().title, this);
    m_title->setObjectName(QStringLiteral("practiceTitleField"));
    m_title->setPlaceholderText(localized(QStringLiteral("Title (e.g. AM — Distance)")));
    // textEdited fires for the user's typing and not for setText(), so filling the field from code
    // does not reach the model.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) { m_model->setTitle(text); });
    m_date = new QDateEdit(sharedGregorianCalendar().day(m_model->draft().date), this);
    m_date->setObjectName(QStringLiteral("practiceDatePicker"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(screenDateFormat());
    m_date->setFixedWidth(kit::zoomedPixels(130, z));
    // The day is rebuilt from its year, month and day in the shared calendar and stored as the
    // start of that day. If the calendar yields no date for them, the draft keeps the one it had.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // The picker edits the day only.
        if (const auto noon = sharedGregorianCalendar().date(day.year(), day.month(), day.day()))
            m_model->setDate(sharedGregorianCalendar().startOfDay(*noon));
    });
    // The pickers in this header get a getter and a setter on the draft instead of a value. The
    // lambdas capture the sheet, which is also the pickers' parent and so outlives them.
    m_session = new PracticeSessionPicker({[this] { return m_model->draft().session; },
                                           [this](const DaySession& s) { m_model->setSession(s); }},
                                          this);
    m_session->setFixedWidth(kit::zoomedPixels(190, z));
    row2->addWidget(m_title, 1);
    row2->addWidget(m_date);
    row2->addWidget(m_session);
    header->addLayout(row2);

    auto* row3 = new QHBoxLayout();
    row3->setSpacing(kit::zoomedPixels(10, z));
    // m_group is created after this picker and is still null while it is being constructed. The
    // setter below uses m_group, so it must not run before the header is complete.
    m_team = new PracticeTeamPicker(m_model->store(), localized(QStringLiteral("Team")),
                                    {[this] { return m_model->draft().teamID; },
                                     [this](const std::optional<QUuid>& id) {
                                         // The draft gets the new team before the group picker is
                                         // told, so a picker that reads the draft in response
                                         // finds the matching team there.
                                         m_model->setTeamID(id);
                                         // The group stays: the coach changes it when needed.
                                         m_group->setTeamID(id);
                                     }},
                                    localized(QStringLiteral("Unassigned")), this);
    m_team->setFixedWidth(kit::zoomedPixels(280, z));
    m_group = new PracticeGroupPicker(m_model->store(), localized(QStringLiteral("Group")),
                                      {[this] { return m_model->draft().groupID; },
                                       [this](const std::optional<QUuid>& id) { m_model->setGroupID(id); }},
                                      m_model->draft().teamID, this);
    m_group->setFixedWidth(kit::zoomedPixels(240, z));
    row3->addWidget(m_team);
    row3->addWidget(m_group);
    row3->addStretch(1);
    header->addLayout(row3);
    layout->addLayout(header);
}

// Builds the left pane: heading with the live total, the text editor, the insert row and the
// typing tools. The pane is returned without a place in a layout, and the splitter takes it over
// from the sheet.
QWidget* PracticeEntryEditorSheet::buildPracticePane()
{
    const double z = m_zoom;
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(kit::zoomedPixels(480, z));
    auto* column = new QVBoxLayout(pane);
    const int pad = kit::zoomedPixels(12, z);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(6, z));

    auto* heading = new QHBoxLayout();
    auto* label = new QLabel(localized(QStringLiteral("Practice")), pane);
    label->setFont(kit::font(kit::headlineSize, z, QFont::Bold));
    m_total = new QLabel(pane);
    m_total->setObjectName(QStringLiteral("practiceLiveTotal"));
    m_total->setFont(kit::font(kit::headlineSize, z, QFont::Bold));
    m_total->setToolTip(PracticeEntryEditorModel::liveTotalTooltip());
    // Which the total is, so a coach whose Total line disagrees with the
    // sets sees why.
    m_totalSource = new QLabel(pane);
    m_totalSource->setObjectName(QStringLiteral("practiceLiveTotalSource"));
    m_totalSource->setFont(kit::font(kit::captionSize, z));
    kit::setTextColor(m_totalSource, kit::secondaryText(palette()));
    heading->addWidget(label);
    heading->addStretch(1);
    // The caption and the total differ in font size; aligning the caption to the baseline keeps
    // both on one line of writing.
    heading->addWidget(m_totalSource, 0, Qt::AlignBaseline);
    heading->addWidget(m_total);
    column->addLayout(heading);

    m_body = new practice_entry_editor_sheet::OutlinedTextEdit(kit::bodySize, z, pane);
    m_body->setObjectName(QStringLiteral("practiceBodyEditor"));
    m_body->setPlainText(m_model->draft().body);
    // Typing, pasting and the editor's own undo all arrive here and update the draft and the
    // total. While showBody() writes, the text has just come from the model, so sending it back is
    // skipped and showBody() refreshes the total itself.
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        if (m_syncing)
            return;
        m_model->setBody(m_body->toPlainText());
        refreshTotal();
    });
    column->addWidget(m_body, 1);

    // The insert row: one generated set of a kind, focus and yardage.
    auto* insert = new QHBoxLayout();
    insert->setSpacing(kit::zoomedPixels(6, z));
    auto* insertLabel = new QLabel(localized(QStringLiteral("Insert")), pane);
    m_setType = new QComboBox(pane);
    m_setType->setObjectName(QStringLiteral("practiceSetType"));
    // The entries must stay in the order of setTypes(): the handler below looks the type up by the
    // row's index and not by the tag stored with the row.
    for (const QString& type : PracticeEntryEditorModel::setTypes())
        m_setType->addItem(localized(stringPickerRow(type).text), stringPickerRow(type).tag);
    // A type that is not in the list gives index -1, which leaves the box with nothing selected.
    m_setType->setCurrentIndex(int(PracticeEntryEditorModel::setTypes().indexOf(m_model->setType())));
    m_setType->setFixedWidth(kit::zoomedPixels(170, z));
    insertLabel->setBuddy(m_setType);
    m_setFocus = new QComboBox(pane);
    m_setFocus->setObjectName(QStringLiteral("practiceSetFocus"));
    m_setFocus->setAccessibleName(localized(QStringLiteral("Focus")));
    // The rows follow the order of the enum's cases, which the handler relies on when it turns an
    // index back into a value. The raw name is passed with its length, so no terminating null is
    // needed.
    for (const auto& c : EnumTraits<PracticeFocus>::cases)
        m_setFocus->addItem(localized(QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))));
    m_setFocus->setFixedWidth(kit::zoomedPixels(140, z));
    m_setYards = new QSpinBox(pane);
    m_setYards->setObjectName(QStringLiteral("practiceSetYards"));
    // The range has to be set before the value. A new spin box allows 0 to 99, so a value of 600
    // set first would be cut to 99 and then raised to 100.
    m_setYards->setRange(100, 4000);
    m_setYards->setSingleStep(100);
    m_setYards->setSuffix(localized(QStringLiteral(" yd")));
    m_setYards->setValue(int(m_model->setYards()));
    m_setYards->setFixedWidth(kit::zoomedPixels(120, z));
    auto* insertButton = new QToolButton(pane);
    insertButton->setObjectName(QStringLiteral("practiceInsertSet"));
    insertButton->setText(localized(QStringLiteral("Insert set")));
    insertButton->setIcon(kit::symbol(QStringLiteral("plus.rectangle.on.rectangle"),
                                      palette().color(QPalette::ButtonText), kit::zoomedPixels(13, z)));
    insertButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // activated fires for a choice by the user and not for setCurrentIndex(). The focus applies to
    // main sets, so its box is shown or hidden as soon as the type changes.
    connect(m_setType, &QComboBox::activated, this, [this](int index) {
        m_model->setSetType(PracticeEntryEditorModel::setTypes().value(index));
        m_setFocus->setVisible(m_model->setType() == QLatin1String("Main Set"));
    });
    connect(m_setFocus, &QComboBox::activated, this, [this](int index) {
        // The check covers an index of -1 as well as one past the end; the sign is tested first
        // because a cast of -1 to size_t would become a huge number.
        if (index >= 0 && size_t(index) < EnumTraits<PracticeFocus>::cases.size())
            m_model->setSetFocus(EnumTraits<PracticeFocus>::cases[size_t(index)].value);
    });
    connect(m_setYards, &QSpinBox::valueChanged, this, [this](int value) { m_model->setSetYards(value); });
    connect(insertButton, &QToolButton::clicked, this, &PracticeEntryEditorSheet::insertSet);
    for (QWidget* w : std::initializer_list<QWidget*>{insertLabel, m_setType, m_setFocus, m_setYards, insertButton})
        w->setFont(kit::font(kit::smallControlSize, z));
    insert->addWidget(insertLabel);
    insert->addWidget(m_setType);
    insert->addWidget(m_setFocus);
    insert->addWidget(m_setYards);
    insert->addWidget(insertButton);
    insert->addStretch(1);
    m_setFocus->setVisible(m_model->setType() == QLatin1String("Main Set"));
    column->addLayout(insert);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(kit::zoomedPixels(6, z));
    using practice_entry_editor_sheet::toolButton;
    QToolButton* times = toolButton(QStringLiteral("\u00D7"), localized(QStringLiteral("Insert a multiplication sign")), pane);
    QToolButton* at = toolButton(QStringLiteral("@"), localized(QStringLiteral("Insert an interval marker")), pane);
    QToolButton* heading2 = toolButton(localized(QStringLiteral("Heading")),
                                       localized(QStringLiteral("Insert a set heading line")), pane);
    QToolButton* bare = toolButton(
        localized(QStringLiteral("Count bare yardage")),
        localized(QStringLiteral(
            "Turns lines that start with a bare distance (\"600 swim\") into 1×600 so the counter sees them.")),
        pane);
    connect(times, &QToolButton::clicked, this, [this] { appendToBody(QStringLiteral("\u00D7")); });
    connect(at, &QToolButton::clicked, this, [this] { appendToBody(QStringLiteral(" @")); });
    connect(heading2, &QToolButton::clicked, this, &PracticeEntryEditorSheet::appendHeadingLine);
    connect(bare, &QToolButton::clicked, this, &PracticeEntryEditorSheet::countBareYardage);
    m_import = toolButton(localized(QStringLiteral("Import from a photo…")), QString(), pane);
    m_import->setIcon(kit::symbol(QStringLiteral("camera"), palette().color(QPalette::ButtonText),
                                  kit::zoomedPixels(13, z)));
    m_import->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Without a photo reader registered the button offers nothing.
    m_import->setEnabled(static_cast<bool>(practiceSheetMaker(PracticeSheet::photoImport)));
    connect(m_import, &QToolButton::clicked, this, &PracticeEntryEditorSheet::importPhoto);
    for (QToolButton* b : {times, at, heading2, bare, m_import})
        b->setFont(kit::font(kit::smallControlSize, z));
    tools->addWidget(times);
    tools->addWidget(at);
    tools->addWidget(heading2);
    tools->addWidget(bare);
    tools->addStretch(1);
    tools->addWidget(m_import);
    column->addLayout(tools);
    return pane;
}

// Builds the right pane as one scrolling column of cards. The leave-time and generated-set cards
// are left without rows here; the rebuild methods fill them.
QWidget* PracticeEntryEditorSheet::buildSidePane()
{
    const double z = m_zoom;
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(kit::zoomedPixels(280, z));
    scroll->setMaximumWidth(kit::zoomedPixels(420, z));
    // Together with the resizable content this ties the column to the width of the pane. Whatever
    // goes into it must wrap or shrink, since the user has no bar to scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    const int pad = kit::zoomedPixels(12, z);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(10, z));

    auto* notes = new FormCard(QStringLiteral("Notes"),
                               QStringLiteral("Shown on the day; not part of the printed practice text."), content);
    notes->setZoom(z);
    m_notes = new practice_entry_editor_sheet::OutlinedTextEdit(kit::bodySize, z, notes);
    m_notes->setObjectName(QStringLiteral("practiceNotesEditor"));
    m_notes->setFixedHeight(kit::zoomedPixels(80, z));
    m_notes->setPlainText(m_model->draft().notes);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_model->setNotes(m_notes->toPlainText()); });
    notes->contentLayout()->addWidget(m_notes);
    column->addWidget(notes);

    auto* leave = new FormCard(QStringLiteral("Leave times"),
                               QStringLiteral("Send-off blocks from the Leave Time Generator."), content);
    leave->setZoom(z);
    // The blocks get a container of their own, so rebuildLeaveTimes() can empty its layout without
    // touching the add button beside it.
    m_blocks = new QWidget(leave);
    m_blocksLayout = new QVBoxLayout(m_blocks);
    m_blocksLayout->setContentsMargins(0, 0, 0, 0);
    leave->contentLayout()->addWidget(m_blocks);
    auto* add = new QToolButton(leave);
    add->setObjectName(QStringLiteral("addLeaveTimeBlock"));
    add->setText(localized(QStringLiteral("Add leave-time block")));
    add->setIcon(kit::symbol(QStringLiteral("plus"), palette().color(QPalette::ButtonText), kit::zoomedPixels(13, z)));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setFont(kit::font(kit::smallControlSize, z));
    // The add button lies outside the container being rebuilt and survives it, so the rebuild can
    // run at once. The remove buttons cannot do this, as they are part of the rows.
    connect(add, &QToolButton::clicked, this, [this] {
        m_model->addLeaveTimeBlock();
        rebuildLeaveTimes();
    });
    leave->contentLayout()->addWidget(add, 0, Qt::AlignLeft);
    column->addWidget(leave);

    m_generated = new FormCard(QStringLiteral("Generated sets"),
                               QStringLiteral("Regenerating a set rewrites the practice text from these sets."), content);
    m_generated->setZoom(z);
    // This is the card's own content layout, and rebuildGeneratedSets() empties it completely. A
    // lasting widget added to this card would vanish at the first rebuild.
    m_generatedLayout = m_generated->contentLayout();
    column->addWidget(m_generated);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Recreates all rows, because their handlers hold the block's index. When block 0 of three is
// removed, the former block 1 becomes 0, and a row kept from before would edit or remove the wrong
// block.
void PracticeEntryEditorSheet::rebuildLeaveTimes()
{
    const double z = m_zoom;
    // takeAt() hands over the layout item but leaves its widget alive under its parent, so both
    // are disposed of. The loop ends when the layout is empty and takeAt() returns null.
    while (QLayoutItem* item = m_blocksLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old editors linger until the event loop deletes them. Clearing the list now keeps
    // leaveTimeEditors() from handing out widgets that are about to go.
    m_blockEditors.clear();
    const qsizetype count = m_model->draft().leaveTimeBlocks.size();
    for (qsizetype i = 0; i < count; ++i) {
        auto* block = new QWidget(m_blocks);
        auto* stack = new QVBoxLayout(block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(kit::zoomedPixels(2, z));
        auto* head = new QHBoxLayout();
        auto* title = new QLabel(PracticeEntryEditorModel::leaveTimeBlockTitle(i), block);
        title->setFont(kit::font(kit::captionSize, z, QFont::DemiBold));
        auto* remove = new QToolButton(block);
        remove->setAutoRaise(true);
        remove->setIcon(kit::symbol(QStringLiteral("minus.circle"), palette().color(QPalette::ButtonText),
                                    kit::zoomedPixels(13, z)));
        remove->setToolTip(localized(QStringLiteral("Remove")));
        remove->setAccessibleName(localized(QStringLiteral("Remove")));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            m_model->removeLeaveTimeBlock(i);
            // Rebuilt once this click has finished with its button.
            QTimer::singleShot(0, this, [this] { rebuildLeaveTimes(); });
        });
        head->addWidget(title);
        head->addStretch(1);
        head->addWidget(remove);
        stack->addLayout(head);
        auto* editor = new practice_entry_editor_sheet::OutlinedTextEdit(kit::captionSize, z, block);
        editor->setFixedHeight(kit::zoomedPixels(70, z));
        // Filled before the signal is connected, so a rebuild does not write each block's text
        // back into the draft.
        editor->setPlainText(m_model->leaveTimeBlockText(i));
        connect(editor, &QPlainTextEdit::textChanged, this,
                [this, editor, i] { m_model->setLeaveTimeBlockText(editor->toPlainText(), i); });
        stack->addWidget(editor);
        m_blockEditors.append(editor);
        m_blocksLayout->addWidget(block);
    }
    // An empty container would still take up spacing in the card, so it is hidden when there are
    // no blocks.
    m_blocks->setVisible(count > 0);
}

// Recreates one line per segment of the draft's structured practice, with its label, yards and
// buttons. Without a structured practice the whole card is hidden.
void PracticeEntryEditorSheet::rebuildGeneratedSets()
{
    const double z = m_zoom;
    while (QLayoutItem* item = m_generatedLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // A reference into the draft, not a copy: nothing in the loop below may change the model.
    const std::optional<Practice>& practice = m_model->draft().structuredPractice;
    m_generated->setVisible(practice.has_value());
    if (!practice)
        return;
    for (const PracticeSegment& segment : practice->segments) {
        auto* row = new QWidget(m_generated);
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(kit::zoomedPixels(1, z));
        auto* label = new QLabel(localized(segment.label), row);
        label->setTextFormat(Qt::PlainText);
        // Long set names wrap rather than widen the narrow side pane.
        label->setWordWrap(true);
        label->setMinimumWidth(kit::zoomedPixels(60, z));
        // With the width hint ignored, a long label takes the width the row has left and wraps
        // there, instead of asking for its full length.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setFont(kit::font(kit::captionSize, z, QFont::DemiBold));
        auto* yards = new QLabel(practiceYardsText(segment.yards), row);
        yards->setFont(kit::font(kit::captionSize, z, QFont::Medium));
        kit::setTextColor(yards, kit::secondaryText(palette()));
        stack->addWidget(label);
        stack->addWidget(yards);
        auto* line = new QWidget(m_generated);
        auto* across = new QHBoxLayout(line);
        across->setContentsMargins(0, 0, 0, 0);
        across->addWidget(row, 1);
        auto* regenerate = new QToolButton(line);
        regenerate->setText(localized(QStringLiteral("Regenerate")));
        regenerate->setFont(kit::font(kit::smallControlSize, z));
        auto* remove = new QToolButton(line);
        remove->setAutoRaise(true);
        remove->setIcon(kit::symbol(QStringLiteral("trash"), palette().color(QPalette::ButtonText),
                                    kit::zoomedPixels(13, z)));
        remove->setToolTip(localized(QStringLiteral("Remove")));
        remove->setAccessibleName(localized(QStringLiteral("Remove")));
        // The id is copied because segment refers into the draft, and regenerating or removing a
        // set can replace what it refers to long before a click arrives. Using the id also keeps
        // the handlers independent of the row's position.
        const QUuid id = segment.id;
        connect(regenerate, &QToolButton::clicked, this, [this, id] { regenerateSegment(id); });
        connect(remove, &QToolButton::clicked, this, [this, id] { removeSegment(id); });
        across->addWidget(regenerate);
        across->addWidget(remove);
        m_generatedLayout->addWidget(line);
    }
}

// The body has to be read before the model changes it, since showBody() works out the edit from
// the old and new text. If the model declines, the editor and the rows stay as they are.
// regenerateSegment() and removeSegment() follow the same steps.
void PracticeEntryEditorSheet::insertSet()
{
    const QString before = m_model->draft().body;
    if (!m_model->insertSet())
        return;
    showBody(before);
    rebuildGeneratedSetsLater();
}

void PracticeEntryEditorSheet::regenerateSegment(const QUuid& segmentID)
{
    const QString before = m_model->draft().body;
    if (!m_model->regenerateSegment(segmentID))
        return;
    showBody(before);
    rebuildGeneratedSetsLater();
}

void PracticeEntryEditorSheet::removeSegment(const QUuid& segmentID)
{
    const QString before = m_model->draft().body;
    if (!m_model->removeSegment(segmentID))
        return;
    showBody(before);
    rebuildGeneratedSetsLater();
}

// The sheet is the timer's context object, so a rebuild still pending when the sheet is destroyed
// is dropped. Two requests in a row merely rebuild twice with the same result.
void PracticeEntryEditorSheet::rebuildGeneratedSetsLater()
{
    // The rows' own buttons may be the ones that asked: rebuilt once their
    // click has finished.
    QTimer::singleShot(0, this, [this] { rebuildGeneratedSets(); });
}

// Both texts come from the model, so it must already hold the new body when this is called.
void PracticeEntryEditorSheet::refreshTotal()
{
    m_total->setText(m_model->liveTotalText());
    m_totalSource->setText(m_model->liveTotalSourceText());
}

void PracticeEntryEditorSheet::showBody(const QString& before)
{
    const QString after = m_model->draft().body;
    // An unchanged body leaves the editor alone, so no empty step enters its undo history.
    if (after == before)
        return;
    // insertText() emits textChanged before it returns, so the flag has to be set around the edits
    // and cleared afterwards. If it stayed set, the user's typing would no longer reach the draft.
    m_syncing = true;
    QTextCursor cursor(m_body->document());
    // When text was merely added, just the new tail is inserted: from "8×50" to "8×50 @" that is "
    // @". The text already there is not touched. This relies on the editor still showing the text
    // passed as before.
    if (after.startsWith(before)) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(after.mid(before.size()));
    } else {
        // Replacing a selection counts as one undo step. setPlainText() would clear the undo
        // history instead.
        cursor.select(QTextCursor::Document);
        cursor.insertText(after);
    }
    m_syncing = false;
    refreshTotal();
}

// The tools change the draft and not the editor, so the rules for joining text stay in the model
// and the editor just shows the outcome.
void PracticeEntryEditorSheet::appendToBody(const QString& text)
{
    const QString before = m_model->draft().body;
    m_model->appendToBody(text);
    showBody(before);
}

void PracticeEntryEditorSheet::appendHeadingLine()
{
    const QString before = m_model->draft().body;
    m_model->appendHeadingLine();
    showBody(before);
}

// Changes of this kind lie inside the text: "1×600 swim" does not start with "600 swim", so
// showBody() replaces the whole document, still as a single undo step.
void PracticeEntryEditorSheet::countBareYardage()
{
    const QString before = m_model->draft().body;
    m_model->countBareYardage();
    showBody(before);
}

void PracticeEntryEditorSheet::importPhoto()
{
    const PracticeSheetMaker maker = practiceSheetMaker(PracticeSheet::photoImport);
    if (!maker)
        return;
    // The import may deliver its text after this sheet has been closed and deleted. The QPointer
    // is null by then and the callback does nothing.
    QPointer<PracticeEntryEditorSheet> self(this);
    maker(this, m_model->store(), PracticePhotoImportRequest{[self](const QString& text) {
              if (!self)
                  return;
              // Read when the text arrives, not when the import opens, so that it matches what the
              // editor shows at that moment.
              const QString before = self->m_model->draft().body;
              self->m_model->appendImportedText(text);
              self->showBody(before);
          }},
          [] {});
}

void PracticeEntryEditorSheet::install()
{
    setPracticeSheetMaker(PracticeSheet::editor, [](QWidget* parent, StoreFace& store,
                                                     const PracticeSheetRequest& request,
                                                     std::function<void()> closed) {
        // The request is a variant shared by several sheets. For any other kind no sheet opens,
        // and closed() is called at once so that the caller is not left waiting.
        const auto* editor = std::get_if<PracticeEditorRequest>(&request);
        if (!editor) {
            closed();
            return;
        }
        auto* sheet = new PracticeEntryEditorSheet(
            std::make_unique<PracticeEntryEditorModel>(store, editor->draft, editor->isNew),
            ZoomEnvironment::zoom(parent), parent);
        // open() returns immediately, so no scope here could own the sheet; it deletes itself on
        // closing. finished is emitted for Save and for Cancel alike, so closed() runs either way.
        // The callback is copied into the lambda because the parameter ends with this function.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
        sheet->open();
    });
}

} // namespace qvl
