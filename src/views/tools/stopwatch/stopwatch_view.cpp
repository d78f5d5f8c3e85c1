/*
 * Builds the stopwatch page as two panes in a splitter, the clock with its buttons, splits and
 * save form on the left and the saved swims on the right, and keeps them in step with `m_model`.
 * User input goes to the model or its `pastSwims()`, not straight to other widgets. The watch, the
 * model and the store then signal, and the refresh methods read the current state back into the
 * widgets. Both panes must be built before a refresh runs, since the refresh methods use their
 * widgets unchecked. List selection travels both ways, so `m_fillingList` marks the stretches
 * where the code, not the user, is changing the list.
 */
#include "views/tools/stopwatch/stopwatch_view.h"

#include "analysis/tools/stopwatch_model.h"
#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/athlete_picker.h"
#include "ui/brand_palette.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/list_commands.h"
#include "ui/page_environment.h"
#include "ui/picker_rows.h"
#include "ui/symbol_icon.h"
#include "ui/tool_page_frame.h"
#include "ui/ui_scale.h"
#include "views/tools/stopwatch/stopwatch_attach_sheet.h"
#include "views/tools/stopwatch/stopwatch_clock_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace stopwatch_view {
namespace {

// The item data role that holds a swim's id. `refreshPastSwims` writes it, and the selection code
// and the context menu read it back, so rows are matched by id and not by position.
constexpr int kIdRole = Qt::UserRole;

// A `QLabel` left to itself guesses whether its text is rich text, so a title or name containing
// something like a tag would be rendered as markup. Plain format shows the characters as they are.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The tint of the start/stop button: red while it stops the watch, else `go`.
void tintButton(QPushButton* button, const QColor& tint)
{
    // Starts from the button's own palette, so roles other than these two keep their colours.
    QPalette p = button->palette();
    p.setColor(QPalette::Button, tint);
    p.setColor(QPalette::ButtonText, Qt::white);
    button->setPalette(p);
}

// Builds one row of the list: title over subtitle on the left, taking the spare width, and the
// time on the right with the "Attached" mark under it when the swim has one. The colours set here
// are those of an unselected row; `showRowSelected` replaces them later and finds the labels by
// object name.
QWidget* pastSwimRowWidget(const PastSwimRow& row, double zoom, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(kit::zoomedPixels(6, zoom), kit::zoomedPixels(4, zoom), kit::zoomedPixels(6, zoom),
                               kit::zoomedPixels(4, zoom));
    auto* leading = new QVBoxLayout;
    leading->setSpacing(kit::zoomedPixels(2, zoom));
    auto* title = plainLabel(row.title, widget);
    title->setFont(kit::font(kit::bodySize, zoom, QFont::Medium));
    leading->addWidget(title);
    auto* subtitle = plainLabel(row.subtitle, widget);
    // `showRowSelected` looks for this name to give the subtitle its dimmer colour back. Renaming
    // it in one place would leave the subtitle in the ordinary text colour.
    subtitle->setObjectName(QStringLiteral("secondary"));
    subtitle->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(subtitle, kit::secondaryText(widget->palette()));
    leading->addWidget(subtitle);
    layout->addLayout(leading, 1);
    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(kit::zoomedPixels(2, zoom));
    auto* time = plainLabel(row.time, widget);
    QFont timeFont = kit::font(kit::bodySize, zoom);
    time->setFont(timeFont);
    time->setAlignment(Qt::AlignRight | Qt::AlignTop);
    trailing->addWidget(time);
    if (row.attached) {
        auto* attached = new QWidget(widget);
        auto* attachedRow = new QHBoxLayout(attached);
        attachedRow->setContentsMargins(0, 0, 0, 0);
        attachedRow->setSpacing(kit::zoomedPixels(3, zoom));
        const QColor green = brandSuccess().resolved(widget);
        auto* icon = new QLabel(attached);
        const int size = kit::zoomedPixels(10, zoom);
        // The size is in logical pixels; the device pixel ratio is passed along so that the icon
        // can be drawn sharply on a high-density screen.
        icon->setPixmap(symbolPixmap(QStringLiteral("checkmark.circle.fill"), QSize(size, size), green,
                                     widget->devicePixelRatioF()));
        attachedRow->addStretch(1);
        attachedRow->addWidget(icon);
        auto* text = plainLabel(localized(QStringLiteral("Attached")), attached);
        // The second name `showRowSelected` depends on: it returns this text to green when the row
        // is deselected.
        text->setObjectName(QStringLiteral("attached"));
        text->setFont(kit::font(kit::captionSize, zoom));
        kit::setTextColor(text, green);
        attachedRow->addWidget(text);
        trailing->addWidget(attached);
    }
    trailing->addStretch(1);
    layout->addLayout(trailing);
    return widget;
}

// A selected row draws every text in the selection's text colour; the
// others in their own.
void showRowSelected(QWidget* row, bool selected)
{
    // The search for labels is recursive, which it has to be: the "Attached" text sits in a nested
    // widget, not directly in the row.
    const QPalette& palette = row->palette();
    for (QLabel* label : row->findChildren<QLabel*>()) {
        QColor color = palette.color(QPalette::WindowText);
        if (selected)
            color = palette.color(QPalette::HighlightedText);
        else if (label->objectName() == QLatin1String("secondary"))
            color = kit::secondaryText(palette);
        else if (label->objectName() == QLatin1String("attached"))
            color = brandSuccess().resolved(row);
        kit::setTextColor(label, color);
    }
}

} // namespace
} // namespace stopwatch_view

// Uses the process's shared watch, so a page built later shows the time already running. The scale
// factor is read once here, and the sizes in this view are worked out from that number.
StopwatchView::StopwatchView(const PageEnvironment& environment, QWidget* parent)
    : StopwatchView(environment.store, StopwatchModel::shared(), environment.scale.contentFactor(), parent)
{
}

// Takes the watch and the zoom explicitly. `m_model` and `m_zoom` are set before the body runs
// because both build methods read them.
StopwatchView::StopwatchView(StoreFace& store, StopwatchModel& watch, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, watch), m_zoom(zoom)
{
    setObjectName(QStringLiteral("stopwatchView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    QWidget* controls = buildControlsPane();
    QWidget* past = buildPastSwimsPane();
    split->addWidget(controls);
    split->addWidget(past);
    // When the window grows, the extra width goes to the controls, and the past swims keep the
    // width they have.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({kit::zoomedPixels(460, zoom), kit::zoomedPixels(380, zoom)});
    layout->addWidget(split);

    // One handler serves these signals because it re-reads everything about the watch. That makes
    // the order in which the watch sends them unimportant, but it also means the handler runs on
    // every tick of the clock and must stay cheap.
    connect(&watch, &StopwatchModel::elapsedChanged, this, &StopwatchView::refreshWatch);
    connect(&watch, &StopwatchModel::isRunningChanged, this, &StopwatchView::refreshWatch);
    connect(&watch, &StopwatchModel::isStoppedChanged, this, &StopwatchView::refreshWatch);
    connect(&watch, &StopwatchModel::splitsChanged, this, &StopwatchView::refreshWatch);
    connect(&watch, &StopwatchModel::raceNumberChanged, this, &StopwatchView::refreshWatch);
    // The clock is refreshed along with the form because its focus is part of the model's state
    // and is reported by the same signal.
    connect(&m_model, &StopwatchPageModel::changed, this, [this] {
        refreshForm();
        m_clock->refresh();
    });
    // An edit to the database can change the team list, the athlete's name and the keep setting as
    // well as the saved swims, so the form is refreshed too.
    connect(&store, &StoreFace::databaseChanged, this, [this] {
        refreshForm();
        refreshPastSwims();
    });
    connect(&m_model.pastSwims(), &PastSwimsModel::selectionChanged, this, &StopwatchView::refreshSelection);
    connect(&m_model.pastSwims(), &PastSwimsModel::attachRequested, this, &StopwatchView::openAttachSheet);

    // The connections report later changes only, so the first state is put in by hand. This has to
    // follow the building of both panes.
    refreshWatch();
    refreshForm();
    refreshPastSwims();
}

StopwatchView::~StopwatchView()
{
    // The fields commit typed text, and the clock reports losing the focus,
    // while they are taken down: the model must still be there to take it,
    // and must not ask the half-removed page to redraw.
    m_model.blockSignals(true);
    // `blockSignals` covers a single object, so the past swims model needs its own call.
    m_model.pastSwims().blockSignals(true);
    // Members are destroyed after this body but before the `QWidget` base, which would otherwise
    // delete the children once `m_model` is gone. Direct children are enough, since each deletes
    // its own; a recursive list would hold pointers to widgets already deleted with their parents.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

// Builds the left pane from top to bottom and connects its input to the model. Texts and states
// that depend on the model are mostly left blank here, and the refresh methods fill them in.
QWidget* StopwatchView::buildControlsPane()
{
    const double zoom = m_zoom;
    const auto [scroll, content, column] = makeToolColumn(this, zoom);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(kit::zoomedPixels(300, zoom));

    m_clock = new StopwatchClockPanel(m_model, zoom, content);
    column->addWidget(m_clock);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kit::zoomedPixels(10, zoom));
    // Makes one button of the row. The equal stretch gives the buttons equal widths, and the
    // height follows the font plus padding, so it grows with the zoom. The help text is localized
    // here, so callers pass the untranslated string.
    const auto controlButton = [&](const QString& help) {
        auto* button = new QPushButton(content);
        button->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
        button->setMinimumHeight(QFontMetrics(button->font()).height() + kit::zoomedPixels(12, zoom));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setToolTip(localized(help));
        // The clock keeps the keys: a button with the focus would take Space.
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button, 1);
        return button;
    };
    // Gets no text here, unlike the other two: its title and tint depend on the watch, and
    // `refreshWatch` sets them.
    m_startStop = controlButton(QStringLiteral("Start or stop the watch (Return)"));
    m_split = controlButton(QStringLiteral("Record a split / lap (Space)"));
    m_split->setText(localized(QStringLiteral("Split")));
    m_reset = controlButton(QStringLiteral("Clear the time and splits (R)"));
    m_reset->setText(localized(QStringLiteral("Reset")));
    column->addLayout(buttons);
    connect(m_startStop, &QPushButton::clicked, this, [this] { m_model.startStop(); });
    connect(m_split, &QPushButton::clicked, this, [this] { m_model.split(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { m_model.reset(); });

    // Made with a subtitle so that it has a subtitle line to update.
    m_splitsCard = new FormCard(QStringLiteral("Splits"), m_model.splitsSubtitle(), content);
    m_splitsCard->setZoom(zoom);
    m_splitsTable = new QTableWidget(0, 3, m_splitsCard);
    m_splitsTable->setHorizontalHeaderLabels({localized(QStringLiteral("Split")), localized(QStringLiteral("Lap")),
                                              localized(QStringLiteral("Cumulative"))});
    m_splitsTable->verticalHeader()->hide();
    m_splitsTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_splitsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // As with the buttons, a click on the table must not take the keyboard away from the clock.
    m_splitsTable->setFocusPolicy(Qt::NoFocus);
    // The split number keeps a narrow fixed column, and the two time columns share the remaining
    // width equally.
    m_splitsTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_splitsTable->setColumnWidth(0, kit::zoomedPixels(50, zoom));
    m_splitsTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_splitsTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Room for a few splits (the table scrolls through more): a taller one
    // would push Save swim below a laptop screen's fold.
    m_splitsTable->setFixedHeight(kit::zoomedPixels(116, zoom));
    // Shown from the start, empty until the first split: appearing with it
    // would move every control below while the watch runs.
    m_splitsCard->contentLayout()->addWidget(m_splitsTable);
    m_timeAtStopRow = new QWidget(m_splitsCard);
    auto* stopRow = new QHBoxLayout(m_timeAtStopRow);
    stopRow->setContentsMargins(0, 0, 0, 0);
    auto* stopTitle = stopwatch_view::plainLabel(localized(QStringLiteral("Time at Stop:")), m_timeAtStopRow);
    stopTitle->setFont(kit::font(kit::bodySize, zoom, QFont::Bold));
    stopRow->addWidget(stopTitle);
    m_timeAtStop = stopwatch_view::plainLabel(QString(), m_timeAtStopRow);
    QFont digits = kit::font(kit::bodySize, zoom);
    m_timeAtStop->setFont(digits);
    stopRow->addWidget(m_timeAtStop);
    stopRow->addStretch(1);
    // The line keeps its room while the watch runs, so that nothing below
    // it (Save swim, the athlete list) moves when the watch stops: a click
    // aimed at Save swim must not land on an athlete.
    QSizePolicy keepsRoom = m_timeAtStopRow->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    m_timeAtStopRow->setSizePolicy(keepsRoom);
    m_splitsCard->contentLayout()->addWidget(m_timeAtStopRow);
    column->addWidget(m_splitsCard);

    auto* saveCard = new FormCard(QStringLiteral("Save swim"),
                                  QStringLiteral("Keeps the swim in Past Swims until you attach it to a result."),
                                  content);
    saveCard->setZoom(zoom);
    // The label on a line of its own, so that the three pickers fit beside
    // each other in the narrowest pane.
    m_label = new QLineEdit(saveCard);
    m_label->setPlaceholderText(localized(QStringLiteral("Label (optional)")));
    m_label->setMaximumWidth(kit::zoomedPixels(220, zoom));
    saveCard->contentLayout()->addWidget(m_label);
    auto* events = new QHBoxLayout;
    // The entries of these three pickers never change, so they are filled once here; `refreshForm`
    // just selects the current one.
    m_stroke = pickerLabelledBeside(QStringLiteral("Stroke"), kit::zoomedPixels(80, zoom), events, saveCard);
    QList<PickerRow<Stroke>> strokes;
    for (const Stroke s : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im})
        strokes.append(strokePickerRow(s));
    fillPicker(m_stroke, strokes);
    m_distance = pickerLabelledBeside(QStringLiteral("Dist"), kit::zoomedPixels(70, zoom), events, saveCard);
    fillPicker(m_distance, intListPickerRows(StopwatchPageModel::distanceChoices()));
    m_course = pickerLabelledBeside(QStringLiteral("Course"), kit::zoomedPixels(70, zoom), events, saveCard);
    fillPicker(m_course, coursePickerRows());
    events->addStretch(1);
    saveCard->contentLayout()->addLayout(events);

    auto* athleteRow = new QHBoxLayout;
    // Left empty here because the teams come from the database; `refreshForm` fills it again at
    // every refresh.
    m_team = pickerLabelledBeside(QStringLiteral("Team"), kit::zoomedPixels(120, zoom), athleteRow, saveCard);
    m_athleteText = stopwatch_view::plainLabel(QString(), saveCard);
    m_athleteText->setWordWrap(true);
    kit::setTextColor(m_athleteText, kit::secondaryText(palette()));
    athleteRow->addWidget(m_athleteText, 1);
    m_clearAthlete = new QPushButton(localized(QStringLiteral("Clear")), saveCard);
    m_clearAthlete->setFont(kit::font(kit::smallControlSize, zoom));
    athleteRow->addWidget(m_clearAthlete);
    saveCard->contentLayout()->addLayout(athleteRow);

    // Save swim above the athlete list, within a laptop screen beside the
    // clock: saving never scrolls the clock away.
    auto* saveRow = new QHBoxLayout;
    m_keep = new QCheckBox(localized(QStringLiteral("Save automatically when stopped")), saveCard);
    saveRow->addWidget(m_keep);
    saveRow->addStretch(1);
    m_save = new QPushButton(localized(QStringLiteral("Save swim")), saveCard);
    m_save->setObjectName(QStringLiteral("prominent"));
    // This tint is set once, while the start/stop button is tinted again at every refresh of the
    // watch.
    stopwatch_view::tintButton(m_save, kit::accent(palette()));
    saveRow->addWidget(m_save);
    saveCard->contentLayout()->addLayout(saveRow);
    m_athletePicker = new AthletePicker(&m_model.store(), saveCard);
    m_athletePicker->setZoom(zoom);
    m_athletePicker->setFixedHeight(kit::zoomedPixels(150, zoom));
    saveCard->contentLayout()->addWidget(m_athletePicker);

    column->addWidget(saveCard);
    column->addStretch(1);

    // `textEdited` is sent for typing but not for `setText`, so `refreshForm` can write the field
    // without the text coming back as an edit.
    connect(m_label, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setLabel(text); });
    // `activated` is sent when the user picks an entry, not when code changes the index, so
    // showing the model's value does not write it back. The entry's data holds the number of the
    // enum value.
    connect(m_stroke, &QComboBox::activated, this,
            [this](int i) { m_model.setStroke(Stroke(m_stroke->itemData(i).toInt())); });
    connect(m_distance, &QComboBox::activated, this,
            [this](int i) { m_model.setDistance(m_distance->itemData(i).toLongLong()); });
    connect(m_course, &QComboBox::activated, this,
            [this](int i) { m_model.setCourse(Course(m_course->itemData(i).toInt())); });
    // The index is looked up in a freshly made row list, which matches the picker because
    // `refreshForm` fills it from the same call in the same order. The range check covers an index
    // of -1 or a list that has become shorter. Row 0 is "All teams" and passes on no id.
    connect(m_team, &QComboBox::activated, this, [this](int i) {
        const QList<TeamPickerRow> rows = m_model.teamRows();
        if (i >= 0 && i < rows.size())
            m_model.setAthleteTeamID(rows[i].id);
    });
    connect(m_clearAthlete, &QPushButton::clicked, this, [this] { m_model.setAthleteID(std::nullopt); });
    // The new athlete goes to the model, whose change signal leads back to `refreshForm`. There
    // the picker already agrees with the model, so its selection is not set again and the round
    // ends.
    connect(m_athletePicker, &AthletePicker::selectionChanged, this,
            [this](const std::optional<QUuid>& id) { m_model.setAthleteID(id); });
    // `clicked` is sent for the user's clicks and not for `setChecked`, so showing the stored
    // setting does not store it again.
    connect(m_keep, &QCheckBox::clicked, this, [this](bool checked) { m_model.setKeepSwims(checked); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.saveSwim(); });

    scroll->setWidget(content);
    return scroll;
}

// Builds the right pane: a header with the attach, copy and delete buttons over a stack that shows
// either a hint or the list with its detail box. Buttons, keys, double click and context menu all
// end in methods of `PastSwimsModel`.
QWidget* StopwatchView::buildPastSwimsPane()
{
    const double zoom = m_zoom;
    const auto [pane, header, column] =
        makeToolSidePane(QStringLiteral("Past Swims"), kit::zoomedPixels(240, zoom), zoom, this);
    const int pad = kit::zoomedPixels(8, zoom);
    m_attach = new QPushButton(localized(QStringLiteral("Attach to results…")), pane);
    m_attach->setFont(kit::font(kit::smallControlSize, zoom));
    header->addWidget(m_attach);
    m_copy = new QToolButton(pane);
    m_copy->setIcon(symbolIcon(copyButtonLabel().systemImage, palette(), QPalette::ButtonText));
    m_copy->setToolTip(localized(QStringLiteral("Copy past swims as text")));
    header->addWidget(m_copy);
    m_delete = new QToolButton(pane);
    m_delete->setIcon(kit::symbol(QStringLiteral("trash"), QColor(Qt::red)));
    m_delete->setToolTip(localized(QStringLiteral("Delete the selected swims")));
    header->addWidget(m_delete);

    // The order of the pages matters: `refreshPastSwims` chooses by index, 0 for the empty hint
    // and 1 for the list.
    m_pastStack = new QStackedWidget(pane);
    auto* empty = new EmptyState(QStringLiteral("stopwatch"), QStringLiteral("No saved swims"),
                                 QStringLiteral("Stop the watch and press Save swim."), m_pastStack);
    empty->setZoom(zoom);
    m_pastStack->addWidget(empty);

    auto* listPage = new QWidget(m_pastStack);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_list = new QListWidget(listPage);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setFrameShape(QFrame::NoFrame);
    listColumn->addWidget(m_list, 1);
    m_detailBox = new QWidget(listPage);
    auto* detailColumn = new QVBoxLayout(m_detailBox);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    detailColumn->addWidget(kit::divider(Qt::Horizontal, m_detailBox));
    auto* detailScroll = new QScrollArea(m_detailBox);
    detailScroll->setWidgetResizable(true);
    detailScroll->setFrameShape(QFrame::NoFrame);
    // With a fixed height, a swim with many lines scrolls inside the box and does not squeeze the
    // list above it.
    detailScroll->setFixedHeight(kit::zoomedPixels(170, zoom));
    auto* detailContent = new QWidget(detailScroll);
    m_detailLayout = new QVBoxLayout(detailContent);
    m_detailLayout->setContentsMargins(pad, pad, pad, pad);
    m_detailLayout->setSpacing(kit::zoomedPixels(3, zoom));
    detailScroll->setWidget(detailContent);
    detailColumn->addWidget(detailScroll);
    listColumn->addWidget(m_detailBox);
    m_pastStack->addWidget(listPage);
    column->addWidget(m_pastStack, 1);

    // The lambdas below keep a reference to this object. It is part of `m_model`, so it outlives
    // this function, and the destructor deletes the widgets before the model goes.
    PastSwimsModel& past = m_model.pastSwims();
    connect(m_attach, &QPushButton::clicked, this, [&past] { past.attachSingleSelected(); });
    connect(m_copy, &QToolButton::clicked, this, [&past] { past.copySwims(); });
    connect(m_delete, &QToolButton::clicked, this, [&past] { past.deleteSelectedSwims(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &StopwatchView::showSelectionFromList);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this, &past](QListWidgetItem*) { past.attachFirstSelected(listSelection()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, &past](const QPoint& at) {
        // The menu acts on the selection when opened on a selected row, else
        // on the row under the pointer alone.
        QSet<QUuid> ids = listSelection();
        // With A and B selected, opening the menu on A gives A and B, and opening it on an
        // unselected C gives C alone. Over blank space `itemAt` returns null, so the selection
        // stands. The list's own selection is not changed in any of these cases.
        if (QListWidgetItem* item = m_list->itemAt(at); item && !item->isSelected())
            ids = {item->data(stopwatch_view::kIdRole).toUuid()};
        QMenu menu(m_list);
        QAction* attach = menu.addAction(localized(QStringLiteral("Attach to results…")));
        // Attaching works on one swim at a time, so the entry is disabled for none or several.
        attach->setEnabled(ids.size() == 1);
        connect(attach, &QAction::triggered, this, [&past, ids] { past.attachFirstSelected(ids); });
        menu.addSeparator();
        QAction* remove = menu.addAction(kit::symbol(QStringLiteral("trash"), QColor(Qt::red)),
                                         localized(QStringLiteral("Delete…")));
        remove->setEnabled(!ids.isEmpty());
        connect(remove, &QAction::triggered, this, [&past, ids] { past.deleteSwims(ids); });
        // The position arrives in the viewport's coordinates, so it is mapped from the viewport
        // and not from the list. `exec` waits until the menu closes, which is why the menu can
        // live on the stack.
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    // The same two calls as the delete and attach buttons, so keys and buttons follow the same
    // rules.
    ListKeyCommands::install(
        m_list, [&past] { past.deleteSelectedSwims(); }, [&past] { past.attachSingleSelected(); });
    return pane;
}

// Brings everything that depends on the watch up to date by asking the model again. It keeps no
// state of its own, so calling it once too often does no harm.
void StopwatchView::refreshWatch()
{
    m_clock->refresh();
    m_startStop->setText(m_model.startStopTitle());
    stopwatch_view::tintButton(m_startStop, m_model.startStopStops() ? QColor(215, 0, 21) : brandGreen().resolved(this));
    m_split->setEnabled(m_model.splitEnabled());
    m_reset->setEnabled(m_model.resetEnabled());
    m_save->setEnabled(m_model.saveEnabled());

    m_splitsCard->setRecordSubtitle(m_model.splitsSubtitle());
    const std::vector<StopwatchSplit>& splits = m_model.watch().splits();
    // The rows are rebuilt when the number of splits changes, so ordinary ticks skip this work.
    // Going from 2 splits to 3 writes all three rows again, and `setItem` deletes the items it
    // replaces; after a reset the count is 0 and the table is emptied. Comparing counts is enough
    // as long as recorded splits are not altered in place.
    if (m_splitsTable->rowCount() != int(splits.size())) {
        m_splitsTable->setRowCount(int(splits.size()));
        QFont digits = m_splitsTable->font();
        for (int i = 0; i < int(splits.size()); ++i) {
            const StopwatchSplit& s = splits[size_t(i)];
            const QString texts[] = {QString::number(s.splitNumber), stopwatchSplitText(s.splitTime),
                                     stopwatchSplitText(s.cumulativeTime)};
            for (int c = 0; c < 3; ++c) {
                auto* item = new QTableWidgetItem(texts[c]);
                if (c > 0)
                    item->setFont(digits);
                m_splitsTable->setItem(i, c, item);
            }
        }
        // Keeps the newest split in view, since the table has room for just a few.
        if (!splits.empty())
            m_splitsTable->scrollToBottom();
    }
    m_timeAtStopRow->setVisible(m_model.showsTimeAtStop());
    m_timeAtStop->setText(m_model.timeAtStopText());
}

// Copies the form's state from the model into the widgets. It runs in the middle of the user's own
// edits as well, because those edits change the model, so it must neither disturb a field in use
// nor send its values back.
void StopwatchView::refreshForm()
{
    // `setText` moves the cursor to the end. Typing x between a and b gives "axb" in the field and
    // then in the model; the two are equal here, so the cursor stays after the x.
    if (m_label->text() != m_model.label())
        m_label->setText(m_model.label());
    showPickerTag(m_stroke, pickerTag(m_model.stroke()));
    showPickerTag(m_distance, pickerTag(m_model.distance()));
    showPickerTag(m_course, pickerTag(m_model.course()));
    {
        // Clearing and refilling the picker changes its index several times, and none of those
        // steps is a choice by the user. The blocker's scope ends with the braces, so signals work
        // again afterwards.
        const QSignalBlocker block(m_team);
        m_team->clear();
        // Falls back to the "All teams" row. With teams A and B the rows are All, A, B, and B's id
        // gives index 2; if B is then deleted, no row matches and row 0 is shown, while the
        // model's id is left as it is.
        int current = 0;
        const QList<TeamPickerRow> rows = m_model.teamRows();
        for (int i = 0; i < rows.size(); ++i) {
            m_team->addItem(rows[i].text);
            if (rows[i].id == m_model.athleteTeamID())
                current = i;
        }
        m_team->setCurrentIndex(current);
    }
    m_athleteText->setText(m_model.athleteText());
    m_clearAthlete->setVisible(m_model.athleteID().has_value());
    // The team is set before the selection is compared, so the comparison sees the picker as it
    // stands after the change of team.
    m_athletePicker->setTeamID(m_model.athleteTeamID());
    if (m_athletePicker->selection() != m_model.athleteID())
        m_athletePicker->setSelection(m_model.athleteID());
    {
        const QSignalBlocker block(m_keep);
        m_keep->setChecked(m_model.keepSwims());
    }
}

// Builds the list anew from the model's rows, which discards the list's own selection. The
// selection survives because the model holds it and `refreshSelection` puts it back.
void StopwatchView::refreshPastSwims()
{
    PastSwimsModel& past = m_model.pastSwims();
    m_pastStack->setCurrentIndex(past.isEmpty() ? 0 : 1);
    // Emptying a list with selected rows reports a selection change. The flag makes
    // `showSelectionFromList` ignore it, so the rebuild is not taken for the user deselecting
    // everything.
    m_fillingList = true;
    m_list->clear();
    for (const PastSwimRow& row : past.rows()) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(stopwatch_view::kIdRole, row.id);
        QWidget* widget = stopwatch_view::pastSwimRowWidget(row, m_zoom, m_list);
        // A list item does not take its size from the widget placed on it, so the row's height has
        // to be handed over. The list owns the widget from `setItemWidget` on and deletes it with
        // the item.
        item->setSizeHint(widget->sizeHint());
        m_list->setItemWidget(item, widget);
    }
    m_fillingList = false;
    // New items start unselected; this call selects the right ones again, sets the buttons and
    // redraws the detail.
    refreshSelection();
}

// Carries the model's selection into the list, the row colours, the header buttons and the detail
// box. It runs for changes made by the user and for those made by the model.
void StopwatchView::refreshSelection()
{
    PastSwimsModel& past = m_model.pastSwims();
    m_attach->setEnabled(past.canAttachSelected());
    m_copy->setEnabled(past.canCopy());
    m_delete->setEnabled(past.canDeleteSelected());
    // Rows are selected one by one, and the list reports each step. If the model holds A and B,
    // selecting A first would otherwise report A alone, and B would be dropped from the model
    // before its turn came.
    m_fillingList = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool selected = past.selection().contains(item->data(stopwatch_view::kIdRole).toUuid());
        if (item->isSelected() != selected)
            item->setSelected(selected);
        // The texts are labels on top of the item, so the list does not recolour them for the
        // selection; it has to be done here.
        if (QWidget* row = m_list->itemWidget(item))
            stopwatch_view::showRowSelected(row, selected);
    }
    m_fillingList = false;
    refreshDetail();
}

void StopwatchView::refreshDetail()
{
    // `takeAt` hands over the layout item but leaves its widget alive, so both are deleted. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_detailLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<StopwatchSwim> swim = m_model.pastSwims().detailSwim();
    // Hiding the whole box, divider included, leaves its height to the list when there is no swim
    // to show.
    m_detailBox->setVisible(swim.has_value());
    if (!swim)
        return;
    const QStringList lines = PastSwimsModel::detailLines(*swim);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::zoomedPixels(kit::calloutSize, m_zoom));
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = stopwatch_view::plainLabel(lines[i], m_detailBox);
        QFont font = mono;
        // The last line stands out in bold: of four lines, the one with index 3.
        font.setBold(i == lines.size() - 1);
        label->setFont(font);
        m_detailLayout->addWidget(label);
    }
    m_detailLayout->addStretch(1);
}

// The ids of the rows selected in the list itself, which for a moment can differ from the model's
// selection until `showSelectionFromList` has passed them on.
QSet<QUuid> StopwatchView::listSelection() const
{
    QSet<QUuid> ids;
    for (const QListWidgetItem* item : m_list->selectedItems())
        ids.insert(item->data(stopwatch_view::kIdRole).toUuid());
    return ids;
}

void StopwatchView::showSelectionFromList()
{
    if (m_fillingList)
        return;
    // Ids selected but no longer listed (a swim undone away) stay selected,
    // as the list cannot show them.
    QSet<QUuid> ids = listSelection();
    QSet<QUuid> listed;
    for (int i = 0; i < m_list->count(); ++i)
        listed.insert(m_list->item(i)->data(stopwatch_view::kIdRole).toUuid());
    // With A and an unlisted X selected in the model, a click on B makes the list report B alone.
    // A is listed but not selected, so it is dropped; X is kept, and the model gets B and X.
    for (const QUuid& id : m_model.pastSwims().selection())
        if (!listed.contains(id))
            ids.insert(id);
    // The model's signal leads to `refreshSelection`, which finds the list in agreement and so
    // mainly recolours the rows.
    m_model.pastSwims().setSelection(ids);
}

// Called when the model asks for a swim to be attached. The sheet outlasts this call, so it is
// made on the heap and deletes itself on closing; as a child of the view, it also goes if the page
// is destroyed first.
void StopwatchView::openAttachSheet(const QUuid& swimID)
{
    auto* sheet = new StopwatchAttachSheet(m_model.store(), swimID, m_zoom, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void StopwatchView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Can run many times in the life of a page, as Qt also sends a show event when a minimised
    // window is restored.
    m_model.pageAppeared();
    // The model's note that the clock is focused does not move the keyboard. This does, so that
    // the keys work without a click first.
    m_clock->setFocus(Qt::OtherFocusReason);
    // The watch may have been in any state while the page was hidden, so the widgets are refreshed
    // without waiting for its next signal.
    refreshWatch();
}

} // namespace qvl
