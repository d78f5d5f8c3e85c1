/*
 * Lays out the conversion page and ties its inputs to the model. A user's edit goes to a model
 * setter, whose changed() signal leads through refresh() back to the widgets, so the model stays
 * the one place where the inputs are kept. buildBody() creates the widgets and fills the pickers'
 * lists, and refreshPage() selects the current values and writes the texts; it uses the pointers
 * set by buildBody(), which therefore has to run first.
 */
#include "views/tools/conversion_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_scroll_area.h"
#include "ui/stroke_picker_options.h"
#include "ui/time_field.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvl {

namespace conversion_view {
namespace {

// A picker with its label before it, as a row of the input line.
QComboBox* labelledPicker(const QString& label, double width, double zoom, QWidget* parent, QHBoxLayout* row)
{
    auto* caption = new QLabel(localized(label), parent);
    caption->setFont(kit::font(kit::bodySize, zoom));
    auto* picker = new QComboBox(parent);
    picker->setAccessibleName(localized(label));
    picker->setFont(kit::font(kit::bodySize, zoom));
    // The width is given unzoomed and scaled here, so callers must not pass it through px() first.
    picker->setFixedWidth(kit::zoomedPixels(width, zoom));
    // The buddy link lets a mnemonic in the caption move the focus to the picker.
    caption->setBuddy(picker);
    row->addWidget(caption);
    row->addWidget(picker);
    return picker;
}

} // namespace
} // namespace conversion_view

ConversionView::ConversionView(StoreFace& store, QWidget* parent)
    : TablePageFrame(QStringLiteral("conversionView"), parent), m_model(store)
{
    connect(&m_model, &ConversionPageModel::changed, this, &ConversionView::refresh);
    // The conversion set is a preference inside the database, so the subtitle and the result can
    // change without any edit on this page. Both store signals therefore refresh it too.
    connect(&store, &StoreFace::databaseChanged, this, &ConversionView::refresh);
    connect(&store, &StoreFace::databaseSwitched, this, &ConversionView::refresh);
    // Comes last: buildBody() reads m_model, and an override can be reached only after the base
    // constructor has returned.
    rebuild();
}

// The pickers are only filled here. Qt makes the first item added to an empty combo box current,
// so both course pickers stand at SCY until refreshPage() selects the model's values, SCM for the
// target by default.
QWidget* ConversionView::buildBody()
{
    using conversion_view::labelledPicker;
    m_scroll = new PageScrollArea(this);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* column = new QWidget(m_scroll);
    auto* stack = new QVBoxLayout(column);
    const int padding = px(16);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(px(16));

    // ----- Convert a time -----
    m_convertCard = new FormCard(QStringLiteral("Convert a time"), m_model.subtitle(), column);
    m_convertCard->setObjectName(QStringLiteral("convertCard"));
    m_convertCard->setZoom(zoom());
    // Two lines of inputs, the time and its courses, then the event: in one
    // line they would make the page wider than a laptop's window leaves it.
    auto* inputs = new QHBoxLayout();
    inputs->setSpacing(px(8));
    auto* event = new QHBoxLayout();
    event->setSpacing(px(8));
    m_time = new TimeField(QStringLiteral("Time"), 90, m_convertCard);
    m_time->setObjectName(QStringLiteral("conversionTime"));
    m_time->setZoom(zoom());
    m_time->setSeconds(m_model.time());
    inputs->addWidget(m_time);
    m_from = labelledPicker(QStringLiteral("From"), 120, zoom(), m_convertCard, inputs);
    m_to = labelledPicker(QStringLiteral("To"), 120, zoom(), m_convertCard, inputs);
    for (Course course : ConversionPageModel::courses()) {
        // The item data is the enum as an int, the same type that refreshPage() searches for and
        // that the handlers below cast back. The texts can change freely without affecting the
        // choice.
        m_from->addItem(ConversionPageModel::courseName(course), int(course));
        m_to->addItem(ConversionPageModel::courseName(course), int(course));
    }
    inputs->addStretch(1);
    m_stroke = labelledPicker(QStringLiteral("Stroke"), 190, zoom(), m_convertCard, event);
    addStrokeFullNameItems(m_stroke);
    m_distance = labelledPicker(QStringLiteral("Distance"), 120, zoom(), m_convertCard, event);
    // Stored as a qint64 variant to match the value refreshPage() looks up.
    for (qint64 distance : ConversionPageModel::distances())
        m_distance->addItem(QString::number(distance), QVariant::fromValue(distance));
    m_gender = labelledPicker(QStringLiteral("Gender"), 90, zoom(), m_convertCard, event);
    m_gender->addItem(QStringLiteral("F"), int(Gender::female));
    m_gender->addItem(QStringLiteral("M"), int(Gender::male));
    event->addStretch(1);
    m_convertCard->contentLayout()->addLayout(inputs);
    m_convertCard->contentLayout()->addLayout(event);
    m_result = new QLabel(m_convertCard);
    m_result->setObjectName(QStringLiteral("conversionResult"));
    m_result->setTextFormat(Qt::PlainText);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont resultFont = kit::font(kit::title3Size, zoom());
    // The hint asks for a typewriter face where font matching has to choose a family itself.
    resultFont.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    m_result->setFont(resultFont);
    m_convertCard->contentLayout()->addWidget(m_result);
    stack->addWidget(m_convertCard);

    // The pickers are bound through activated, which Qt emits for a user's choice and not for
    // setCurrentIndex(), so a refresh does not come back as an edit.
    connect(m_time, &TimeField::secondsEdited, this, [this](double seconds) { m_model.setTime(seconds); });
    connect(m_from, &QComboBox::activated, this,
            [this] { m_model.setFrom(Course(m_from->currentData().toInt())); });
    connect(m_to, &QComboBox::activated, this, [this] { m_model.setTo(Course(m_to->currentData().toInt())); });
    connect(m_stroke, &QComboBox::activated, this,
            [this] { m_model.setStroke(Stroke(m_stroke->currentData().toInt())); });
    connect(m_distance, &QComboBox::activated, this,
            [this] { m_model.setDistance(m_distance->currentData().toLongLong()); });
    connect(m_gender, &QComboBox::activated, this,
            [this] { m_model.setGender(Gender(m_gender->currentData().toInt())); });

    // ----- Factor table in use -----
    auto* factorCard = new FormCard(QStringLiteral("Factor table in use"), QString(), column);
    factorCard->setZoom(zoom());
    auto* note = new QLabel(localized(ConversionPageModel::factorNote()), factorCard);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFont(kit::font(kit::calloutSize, zoom()));
    kit::setTextColor(note, kit::secondaryText(palette()));
    factorCard->contentLayout()->addWidget(note);
    const QStringList columns = ConversionPageModel::factorColumns();
    m_factors = new QTableWidget(factorCard);
    m_factors->setObjectName(QStringLiteral("factorTable"));
    m_factors->setColumnCount(int(columns.size()));
    m_factors->setHorizontalHeaderLabels(columns);
    m_factors->setSelectionMode(QAbstractItemView::NoSelection);
    m_factors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_factors->setFocusPolicy(Qt::NoFocus);
    m_factors->verticalHeader()->hide();
    m_factors->setFont(kit::font(kit::bodySize, zoom()));
    m_factors->setMinimumHeight(px(400));
    // Unzoomed widths, one for each entry of factorColumns(); a new column needs a width here as
    // well. Zero marks the column that stretches over the space left, here "Event", while the
    // others start at their width and can be dragged.
    const double widths[] = {80, 30, 40, 0, 70, 70};
    for (int c = 0; c < int(columns.size()); ++c) {
        if (widths[c] > 0)
            m_factors->setColumnWidth(c, px(widths[c]));
        m_factors->horizontalHeader()->setSectionResizeMode(
            c, widths[c] > 0 ? QHeaderView::Interactive : QHeaderView::Stretch);
    }
    // The rows do not depend on the inputs, so the table is filled once here and refreshPage()
    // leaves it alone.
    const QList<ConversionPageModel::ConvRow> rows = ConversionPageModel::factorRows();
    m_factors->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // Each cell gets an item, empty where a row is short, and the table takes ownership of it.
        for (int c = 0; c < int(columns.size()); ++c)
            m_factors->setItem(r, c, new QTableWidgetItem(rows.at(r).field(c)));
    }
    factorCard->contentLayout()->addWidget(m_factors);
    stack->addWidget(factorCard);
    stack->addStretch(1);

    m_scroll->setContent(column);
    return m_scroll;
}

// Rereads everything that inputs or preferences can change, without working out which signal led
// here.
void ConversionView::refreshPage()
{
    m_convertCard->setRecordSubtitle(m_model.subtitle());
    m_time->setSeconds(m_model.time());
    // findData() returns -1 for a value the picker does not offer, and the picker then shows no
    // selection. The blocker keeps index change signals from going out while the model's state is
    // copied in.
    const auto choose = [](QComboBox* picker, const QVariant& value) {
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(picker->findData(value));
    };
    choose(m_from, int(m_model.from()));
    choose(m_to, int(m_model.to()));
    choose(m_stroke, int(m_model.stroke()));
    choose(m_distance, QVariant::fromValue(m_model.distance()));
    choose(m_gender, int(m_model.gender()));
    m_result->setText(m_model.resultLine());
}

} // namespace qvl
