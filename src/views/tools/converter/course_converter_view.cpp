/*
 * Builds the converter page once in the constructor, then keeps it in step with the model in one
 * loop. User input goes from a widget signal to a model setter, the model emits changed(), and
 * refresh() writes the model's whole state back into the widgets. The widgets therefore hold no
 * state of their own that matters, and a setter that alters other values, such as the distance
 * after a new stroke, shows up by the same route. The result card is the exception to updating in
 * place: it is thrown away and built again on each refresh.
 */
#include "views/tools/converter/course_converter_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/picker_rows.h"
#include "ui/symbol_icon.h"
#include "ui/time_field.h"
#include "ui/tool_page_frame.h"
#include "ui/ui_scale.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace course_converter_view {
namespace {

// Hands the new button group back through `group`, with the integer value of each course as its
// button id. The click handlers cast that id back to Course and refresh() looks the button up by
// it, so ids and enum values have to stay the same. `width` is used as given, so callers pass
// pixels that are already zoomed.
QWidget* courseSegments(QButtonGroup*& group, int width, QWidget* parent)
{
    std::vector<std::pair<QString, int>> choices;
    for (const auto& course : coursePickerRows())
        choices.emplace_back(course.text, int(course.tag));
    QWidget* row = segmentButtons(choices, group, parent);
    row->setMinimumWidth(width);
    return row;
}

// Used for the detail line under a result row. The palette decides between a light amber for dark
// backgrounds and a dark brown for light ones, so that the small text stays readable on both.
QColor cautionColor(const QWidget* widget)
{
    return kit::isDark(widget->palette()) ? QColor(242, 181, 68) : QColor(138, 81, 0);
}

// The stronger accent, used for the note about altitude mode; it switches with the palette in the
// same way as cautionColor().
QColor alertColor(const QWidget* widget)
{
    return kit::isDark(widget->palette()) ? QColor(255, 122, 77) : QColor(184, 63, 28);
}

} // namespace
} // namespace course_converter_view

// Takes the store and the content zoom out of the environment and delegates. The zoom is read once
// here, and the environment itself is not kept.
CourseConverterToolView::CourseConverterToolView(const PageEnvironment& environment, QWidget* parent)
    : CourseConverterToolView(environment.store, environment.scale.contentFactor(), parent)
{
}

CourseConverterToolView::CourseConverterToolView(StoreFace& store, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store), m_zoom(zoom)
{
    using namespace course_converter_view;
    setObjectName(QStringLiteral("courseConverterView"));
    // The scroll area, its content widget and the column layout come back together; the cards
    // below are children of `content` and are stacked in `column`.
    const auto [scroll, content, column] = fillWithToolColumn(this, zoom);

    // Made with a subtitle so that it has a subtitle line to update.
    m_convertCard = new FormCard(QStringLiteral("Convert a time"), m_model.methodSubtitle(), content);
    m_convertCard->setZoom(zoom);
    std::vector<std::pair<QString, int>> methodChoices;
    // The enum value doubles as the button id, which the idClicked handler casts back to
    // ConverterMethod.
    for (const ConverterMethod m : {ConverterMethod::database, ConverterMethod::coachFactors})
        methodChoices.emplace_back(CourseConverterModel::methodTitle(m), int(m));
    QWidget* methods = segmentButtons(methodChoices, m_methods, m_convertCard);
    methods->setMaximumWidth(kit::zoomedPixels(420, zoom));
    m_convertCard->contentLayout()->addWidget(methods);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(kit::zoomedPixels(12, zoom));
    m_time = new TimeField(localized(QStringLiteral("Time")), 100, m_convertCard);
    m_time->setZoom(zoom);
    fields->addWidget(m_time, 0, Qt::AlignBottom);
    m_stroke = pickerLabelledAbove(QStringLiteral("Stroke"), kit::zoomedPixels(110, zoom), fields, m_convertCard);
    QList<PickerRow<Stroke>> strokes;
    // The strokes never change, so this picker is filled once, here.
    for (const Stroke s : {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im})
        strokes.append(strokePickerRow(s));
    fillPicker(m_stroke, strokes);
    // The distance and gender pickers are left empty at this point. Their entries come from the
    // model, and refresh() fills them, the first time at the end of this constructor.
    m_distance = pickerLabelledAbove(QStringLiteral("Distance"), kit::zoomedPixels(100, zoom), fields, m_convertCard);
    m_gender = pickerLabelledAbove(QStringLiteral("Gender"), kit::zoomedPixels(110, zoom), fields, m_convertCard);
    fields->addStretch(1);
    m_convertCard->contentLayout()->addLayout(fields);

    auto* courses = new QHBoxLayout;
    courses->addWidget(new QLabel(localized(QStringLiteral("From")), m_convertCard));
    courses->addWidget(courseSegments(m_from, kit::zoomedPixels(180, zoom), m_convertCard));
    auto* swap = new QToolButton(m_convertCard);
    swap->setIcon(symbolIcon(QStringLiteral("arrow.left.arrow.right"), palette(), QPalette::ButtonText));
    swap->setToolTip(localized(QStringLiteral("Swap courses")));
    courses->addWidget(swap);
    courses->addWidget(new QLabel(localized(QStringLiteral("To")), m_convertCard));
    courses->addWidget(courseSegments(m_to, kit::zoomedPixels(180, zoom), m_convertCard));
    courses->addStretch(1);
    m_convertCard->contentLayout()->addLayout(courses);
    // Built once and then only shown or hidden by refresh(), depending on whether both courses are
    // the same.
    m_altitudeNote = new QWidget(m_convertCard);
    auto* noteRow = new QHBoxLayout(m_altitudeNote);
    noteRow->setContentsMargins(0, 0, 0, 0);
    auto* mountain = new QLabel(m_altitudeNote);
    const int icon = kit::zoomedPixels(12, zoom);
    // The pixmap is drawn for the widget's device pixel ratio, so that the small icon stays sharp
    // on high-density screens.
    mountain->setPixmap(symbolPixmap(QStringLiteral("mountain.2"), QSize(icon, icon), alertColor(this),
                                     devicePixelRatioF()));
    noteRow->addWidget(mountain);
    auto* noteText = new QLabel(localized(QStringLiteral("Same course selected — altitude adjustment mode")), m_altitudeNote);
    noteText->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(noteText, alertColor(this));
    noteRow->addWidget(noteText);
    noteRow->addStretch(1);
    m_convertCard->contentLayout()->addWidget(m_altitudeNote);
    column->addWidget(m_convertCard);

    // An empty host that keeps the result's place between the two cards. rebuildResult() can
    // remove and add the card inside it without touching the order of `column`.
    auto* result = new QWidget(content);
    m_resultHost = new QVBoxLayout(result);
    m_resultHost->setContentsMargins(0, 0, 0, 0);
    column->addWidget(result);

    auto* batchCard = new FormCard(
        QStringLiteral("Batch conversion"),
        QStringLiteral("Paste one time per line. A line can name its own event and course (\"100 Free 52.34 Y\", \"200 "
                       "IM, 2:05.11 L\"); anything missing uses the settings above."),
        content);
    batchCard->setZoom(zoom);
    m_batch = new QPlainTextEdit(batchCard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kit::zoomedPixels(kit::bodySize, zoom));
    m_batch->setFont(mono);
    m_batch->setFixedHeight(kit::zoomedPixels(130, zoom));
    batchCard->contentLayout()->addWidget(m_batch);
    auto* batchButtons = new QHBoxLayout;
    m_convertList = new QPushButton(localized(QStringLiteral("Convert list")), batchCard);
    batchButtons->addWidget(m_convertList);
    auto* clear = new QPushButton(localized(QStringLiteral("Clear")), batchCard);
    batchButtons->addWidget(clear);
    batchButtons->addStretch(1);
    m_copyResults = new QPushButton(symbolIcon(copyButtonLabel().systemImage, palette(), QPalette::ButtonText),
                                    localized(QStringLiteral("Copy results")), batchCard);
    batchButtons->addWidget(m_copyResults);
    batchCard->contentLayout()->addLayout(batchButtons);
    // Starts without rows; the five columns must match the order of the cells array in refresh().
    // Input and Note share the spare width, while the three columns between them start at fixed
    // zoomed widths.
    m_batchTable = new QTableWidget(0, 5, batchCard);
    m_batchTable->setHorizontalHeaderLabels({localized(QStringLiteral("Input")), localized(QStringLiteral("Event")),
                                             localized(QStringLiteral("From")), localized(QStringLiteral("To")),
                                             localized(QStringLiteral("Note"))});
    m_batchTable->verticalHeader()->hide();
    m_batchTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_batchTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_batchTable->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_batchTable->setColumnWidth(1, kit::zoomedPixels(90, zoom));
    m_batchTable->setColumnWidth(2, kit::zoomedPixels(90, zoom));
    m_batchTable->setColumnWidth(3, kit::zoomedPixels(100, zoom));
    m_batchTable->setMinimumHeight(kit::zoomedPixels(160, zoom));
    m_batchTable->setMaximumHeight(kit::zoomedPixels(400, zoom));
    batchCard->contentLayout()->addWidget(m_batchTable);
    column->addWidget(batchCard);
    // Takes up the spare height, so the cards stay at the top on a tall window.
    column->addStretch(1);
    scroll->setWidget(content);

    // idClicked and activated fire only for user actions, not when refresh() checks a button or
    // selects an entry. That is what keeps the write-back from calling the setters again.
    connect(m_methods, &QButtonGroup::idClicked, this, [this](int id) { m_model.setMethod(ConverterMethod(id)); });
    connect(m_time, &TimeField::secondsEdited, this, [this](double s) { m_model.setTime(s); });
    connect(m_stroke, &QComboBox::activated, this,
            [this](int i) { m_model.setStroke(Stroke(m_stroke->itemData(i).toInt())); });
    // The item data carries the distance as a 64-bit integer, hence toLongLong() here where the
    // enum pickers use toInt().
    connect(m_distance, &QComboBox::activated, this,
            [this](int i) { m_model.setDistance(m_distance->itemData(i).toLongLong()); });
    connect(m_gender, &QComboBox::activated, this,
            [this](int i) { m_model.setGender(Gender(m_gender->itemData(i).toInt())); });
    connect(m_from, &QButtonGroup::idClicked, this, [this](int id) { m_model.setFrom(Course(id)); });
    connect(m_to, &QButtonGroup::idClicked, this, [this](int id) { m_model.setTo(Course(id)); });
    connect(swap, &QToolButton::clicked, this, [this] { m_model.swapCourses(); });
    // Unlike the signals above, textChanged also fires when refresh() calls setPlainText(). The
    // comparison ends that loop: after clearBatch(), for instance, the editor is emptied to match
    // the model and nothing is sent back.
    connect(m_batch, &QPlainTextEdit::textChanged, this, [this] {
        if (m_batch->toPlainText() != m_model.batchText())
            m_model.setBatchText(m_batch->toPlainText());
    });
    connect(m_convertList, &QPushButton::clicked, this, [this] { m_model.convertBatch(); });
    connect(clear, &QPushButton::clicked, this, [this] { m_model.clearBatch(); });
    connect(m_copyResults, &QPushButton::clicked, this, [this] { m_model.copyBatchResults(); });
    connect(&m_model, &CourseConverterModel::changed, this, &CourseConverterToolView::refresh);
    // Shows the model's defaults, 100 free from SCY to LCM with time 0, so no result card exists
    // until a time is entered.
    refresh();
}

// Runs after every change the model reports and copies all of its state, without tracking what
// changed. It must not alter the model, or it would start itself again through changed().
void CourseConverterToolView::refresh()
{
    m_convertCard->setRecordSubtitle(m_model.methodSubtitle());
    // button() returns null for an unknown id, so each method the model can hold needs a segment
    // in the constructor's list. The same goes for the courses below and coursePickerRows().
    m_methods->button(int(m_model.method()))->setChecked(true);
    m_time->setSeconds(m_model.time());
    showPickerTag(m_stroke, pickerTag(m_model.stroke()));
    // The offered distances depend on the method and the stroke, so the list is refilled before
    // the current distance is selected in it.
    fillPicker(m_distance, intListPickerRows(m_model.distanceOptions()));
    showPickerTag(m_distance, pickerTag(m_model.distance()));
    {
        // Clearing and filling a combo box moves its current index several times; the blocker
        // hides these steps from listeners. The selection is put back by gender value, and
        // findData() gives -1, meaning no selection, if that value is not offered.
        const QSignalBlocker block(m_gender);
        m_gender->clear();
        for (const auto& [gender, text] : m_model.genderRows())
            m_gender->addItem(text, int(gender));
        m_gender->setCurrentIndex(m_gender->findData(int(m_model.gender())));
    }
    m_from->button(int(m_model.from()))->setChecked(true);
    m_to->button(int(m_model.to()))->setChecked(true);
    m_altitudeNote->setVisible(m_model.isAltitudeMode());
    // Setting the text resets the cursor and the undo history. When the user is typing, both texts
    // are already equal, so the editor is left alone.
    if (m_batch->toPlainText() != m_model.batchText())
        m_batch->setPlainText(m_model.batchText());
    m_convertList->setEnabled(m_model.canConvertBatch());
    m_copyResults->setEnabled(!m_model.batchRows().empty());
    const QList<ConverterBatchRowTexts> rows = m_model.batchRowTexts();
    m_batchTable->setVisible(!rows.isEmpty());
    // Lowering the count deletes the surplus rows. For the remaining ones, setItem() takes
    // ownership of the new item and deletes the one it replaces.
    m_batchTable->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QString cells[] = {rows[r].input, rows[r].event, rows[r].from, rows[r].to, rows[r].note};
        for (int c = 0; c < 5; ++c)
            m_batchTable->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    rebuildResult();
}

// Drops the old card and builds a new one for the current mode, since the number and kind of rows
// differ between altitude and course conversion. Without a positive time the host is left empty.
void CourseConverterToolView::rebuildResult()
{
    using namespace course_converter_view;
    // takeAt() gives back ownership of the layout item but does not delete its widget, so both are
    // deleted here; removing only the item would leave the old card visible. The loop ends when
    // takeAt() returns null.
    while (QLayoutItem* item = m_resultHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_model.showsResult())
        return;
    auto* card = new FormCard(m_model.resultTitle(), QString(), m_resultHost->parentWidget());
    card->setZoom(m_zoom);
    // Adds one line to the card: the label with an optional caution text below it on the left, and
    // the value on the right. The fixed-width font keeps the digits of values in successive rows
    // aligned.
    const auto addRow = [this, card](const ConverterResultRow& row) {
        auto* line = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->setSpacing(kit::zoomedPixels(2, m_zoom));
        auto* label = new QLabel(row.label, card);
        kit::setTextColor(label, kit::secondaryText(palette()));
        left->addWidget(label);
        if (!row.detail.isEmpty()) {
            auto* detail = new QLabel(row.detail, card);
            detail->setFont(kit::font(kit::captionSize, m_zoom));
            kit::setTextColor(detail, cautionColor(this));
            left->addWidget(detail);
        }
        line->addLayout(left);
        line->addStretch(1);
        auto* value = new QLabel(row.value, card);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(kit::zoomedPixels(kit::title2Size, m_zoom));
        mono.setBold(true);
        value->setFont(mono);
        line->addWidget(value);
        card->contentLayout()->addLayout(line);
    };
    if (m_model.isAltitudeMode()) {
        const QList<ConverterResultRow> rows = m_model.altitudeRows();
        // With no adjustment to show, a sentence takes the place of the rows and the loop below
        // does nothing.
        if (rows.isEmpty()) {
            auto* none = new QLabel(m_model.noAltitudeText(), card);
            kit::setTextColor(none, kit::secondaryText(palette()));
            card->contentLayout()->addWidget(none);
        }
        for (const ConverterResultRow& row : rows)
            addRow(row);
    } else {
        const QList<ConverterResultRow> rows = m_model.conversionRows();
        for (int i = 0; i < rows.size(); ++i) {
            // Separates the rows but keeps the last two of four together. From LCM to yards these
            // are the NCAA rows at indexes 2 and 3, so lines are drawn before rows 1 and 2 and
            // none before row 3.
            if (i > 0 && i != 3)
                card->contentLayout()->addWidget(kit::divider(Qt::Horizontal, card));
            addRow(rows[i]);
        }
        auto* copyRow = new QHBoxLayout;
        copyRow->addStretch(1);
        auto* copy = new QToolButton(card);
        copy->setText(localized(copyButtonLabel().text));
        copy->setIcon(symbolIcon(copyButtonLabel().systemImage, palette(), QPalette::ButtonText));
        copy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The connection ends with the button, so replacing the card leaves no stale handler
        // behind.
        connect(copy, &QToolButton::clicked, this, [this] { m_model.copyConversion(); });
        copyRow->addWidget(copy);
        card->contentLayout()->addLayout(copyRow);
    }
    m_resultHost->addWidget(card);
}

// Members are destroyed before the QWidget base, which would otherwise delete the children only
// after m_model is gone. Deleting the direct children here, while the body still runs, reverses
// that order.
CourseConverterToolView::~CourseConverterToolView()
{
    // The fields commit typed text, and the clock reports losing the focus,
    // while they are taken down: the model must still be there to take it,
    // and must not ask the half-removed page to redraw.
    m_model.blockSignals(true);
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

} // namespace qvl
