/*
 * Builds the window-modal sheet that picks what to take from a TEAM MANAGER database, and edits an
 * MdbOptionsSheetModel it does not own. User changes are written to the model's fields, and
 * refresh() copies the range, busy and import state back into the widgets. A flag set during
 * refresh() keeps those programmatic changes from being taken for the user's. The Import button
 * starts the run, and the model's finished signal closes the sheet.
 */
#include "views/database/tm_import_sheet.h"

#include "model/dates.h"
#include "model/localization.h"
#include "ui/brand_palette.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace tm_import_sheet {
namespace {

// File and table names are shown through this label, so plain text is forced to keep any markup in
// them from being rendered. With mono only the font families change to the system's fixed font;
// the size stays at 10 points.
QLabel* caption(const QString& text, QWidget* parent, const QColor& color, bool mono = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    ZFont font = ZFont::textStyle(TextStyle::caption);
    font.size = 10;
    font.base.setPointSizeF(10);
    if (mono)
        font.base.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    ZoomedFont::apply(label, font);
    kit::setTextColor(label, color);
    return label;
}

// The box's width and the list's height are fixed from the zoom in force when it is built. The
// height is the same for both lists, so they line up side by side however many lines each has.
QWidget* listBox(const QString& title, const QStringList& lines, double width, QWidget* parent, bool mono)
{
    const QColor secondary = kit::secondaryText(parent->palette());
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(caption(title, box, secondary));
    auto* scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const double zoom = ZoomEnvironment::zoom(parent);
    box->setFixedWidth(kit::zoomedPixels(width, zoom));
    scroll->setFixedHeight(kit::zoomedPixels(190, zoom));
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const QString& line : lines)
        rows->addWidget(caption(line, list, list->palette().color(QPalette::WindowText), mono));
    // A few lines stay together at the top instead of spreading over the fixed height.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll);
    // Wrapped lines further down must not squeeze the lists.
    box->setFixedHeight(box->sizeHint().height());
    return box;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// A dark background gets the lighter red, so the warning stands out in both appearances.
QColor red(const QWidget* widget)
{
    return isDarkAppearance(widget->palette()) ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

} // namespace
} // namespace tm_import_sheet

// The model is held through m_model and checked before use in the slots, because the sheet may
// outlast it. The reference itself is used only while the constructor runs.
MdbOptionsSheet::MdbOptionsSheet(MdbOptionsSheetModel& model, QWidget* parent) : QDialog(parent), m_model(&model)
{
    setObjectName(QStringLiteral("mdbOptionsSheet"));
    // Modality has to be set before the sheet is shown. Window-modal blocks the parent window and
    // leaves unrelated windows usable.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Import TEAM MANAGER database")));
    // The width is fixed, so the resizing in refresh() changes the height only. The zoom comes
    // from the parent if there is one, otherwise from the sheet itself.
    setFixedWidth(kit::zoomedPixels(580, ZoomEnvironment::zoom(parent ? parent : this)));
    ZoomedDefaultPadding::apply(this);
    const QColor secondary = kit::secondaryText(palette());

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    // The sheet's minimum height follows the layout as the range box and the busy row come and go.
    stack->setSizeConstraint(QLayout::SetMinimumSize);
    auto* heading = new QLabel(localized(QStringLiteral("Import TEAM MANAGER database")), this);
    ZFont headline = ZFont::textStyle(TextStyle::headline);
    headline.size = 13;
    headline.base.setPointSizeF(13);
    headline.weight = QFont::Bold;
    headline.base.setWeight(QFont::Bold);
    ZoomedFont::apply(heading, headline);
    stack->addWidget(heading);
    stack->addWidget(tm_import_sheet::caption(model.fileName(), this, secondary));

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(16);
    // Both lists are filled once, here; refresh() does not rebuild them.
    boxes->addWidget(tm_import_sheet::listBox(localized(QStringLiteral("Recognized tables")), model.guess().notes, 280,
                                              this, false));
    boxes->addWidget(tm_import_sheet::listBox(localized(QStringLiteral("All tables (columns)")), model.tableLines(),
                                              230, this, true));
    boxes->addStretch(1);
    stack->addLayout(boxes);
    stack->addWidget(tm_import_sheet::divider(this));

    // Each switch is tied to one bool of the model by a pointer to member. Its mark is set before
    // the connection is made, and refresh() does not touch it afterwards. The "&" is doubled after
    // translation, so "Athletes & teams" becomes "Athletes && teams" and shows a single sign.
    auto addSwitch = [this, &model](QHBoxLayout* row, const char* title, bool MdbOptionsSheetModel::*field) {
        // "&" would mark a shortcut letter.
        auto* box = new QCheckBox(localized(QString::fromUtf8(title)).replace(u'&', QStringLiteral("&&")), this);
        box->setChecked(model.*field);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_model)
                m_model.data()->*field = on;
        });
        row->addWidget(box);
    };
    auto* first = new QHBoxLayout;
    addSwitch(first, "Athletes & teams", &MdbOptionsSheetModel::importAthletes);
    addSwitch(first, "Meets & events", &MdbOptionsSheetModel::importMeets);
    addSwitch(first, "Results & relays", &MdbOptionsSheetModel::importResults);
    addSwitch(first, "Entries", &MdbOptionsSheetModel::importEntries);
    first->addStretch(1);
    stack->addLayout(first);
    auto* second = new QHBoxLayout;
    addSwitch(second, "Records", &MdbOptionsSheetModel::importRecords);
    addSwitch(second, "Standards", &MdbOptionsSheetModel::importStandards);
    addSwitch(second, "Codes, journal, workouts & attendance", &MdbOptionsSheetModel::importCodes);
    second->addStretch(1);
    stack->addLayout(second);
    stack->addWidget(tm_import_sheet::divider(this));

    auto* rangeRow = new QHBoxLayout;
    rangeRow->setSpacing(8);
    m_range = new QCheckBox(localized(QStringLiteral("Only meets from")), this);
    m_from = new QDateEdit(this);
    m_from->setAccessibleName(localized(QStringLiteral("First day")));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(screenDateFormat());
    m_to = new QDateEdit(this);
    m_to->setAccessibleName(localized(QStringLiteral("Last day")));
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(screenDateFormat());
    m_quick = new QToolButton(this);
    m_quick->setText(localized(QStringLiteral("Quick pick")));
    // The button has no action of its own, so a press opens the menu straight away.
    m_quick->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_quick);
    for (const auto& [title, months] : {std::pair{"Last 12 months", 12}, {"Last 2 years", 24}, {"Last 4 years", 48}}) {
        // C++17 does not let a lambda capture a structured binding, so the number goes into a
        // plain variable first. "Last 2 years" passes 24.
        const int count = months;
        // The action changes the model, not the date fields; those take the new days in refresh(),
        // which the model's changed signal runs.
        menu->addAction(localized(QString::fromLatin1(title)), this, [this, count] {
            if (m_model)
                m_model->pickLastMonths(count);
        });
    }
    menu->addAction(localized(QStringLiteral("Every meet")), this, [this] {
        if (m_model)
            m_model->pickEveryMeet();
    });
    m_quick->setMenu(menu);
    rangeRow->addWidget(m_range);
    rangeRow->addWidget(m_from);
    rangeRow->addWidget(new QLabel(localized(QStringLiteral("to")), this));
    rangeRow->addWidget(m_to);
    rangeRow->addWidget(m_quick);
    rangeRow->addStretch(1);
    stack->addLayout(rangeRow);

    // Everything that matters only with a date range sits in this one widget, so refresh() can
    // show or hide it with a single call.
    m_rangeBox = new QWidget(this);
    auto* rangeColumn = new QVBoxLayout(m_rangeBox);
    rangeColumn->setContentsMargins(0, 0, 0, 0);
    rangeColumn->setSpacing(10);
    // The text starts empty; refresh() fills it and picks its colour.
    m_meets = tm_import_sheet::caption(QString(), m_rangeBox, secondary);
    m_meets->setObjectName(QStringLiteral("meetsInRange"));
    rangeColumn->addWidget(m_meets);
    m_onlyAthletes = new QCheckBox(localized(QStringLiteral("Only athletes who swam or were entered in these meets")),
                                   m_rangeBox);
    rangeColumn->addWidget(m_onlyAthletes);
    QLabel* note = tm_import_sheet::caption(localized(QStringLiteral(
                               "Sessions, events, results, relays and entries come with their meets. Journal, "
                               "workouts and attendance use the same dates. Records and time standards come in whole.")),
                           m_rangeBox, secondary);
    note->setWordWrap(true);
    rangeColumn->addWidget(note);
    stack->addWidget(m_rangeBox);

    m_busyBox = new QWidget(this);
    auto* busyRow = new QHBoxLayout(m_busyBox);
    busyRow->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QProgressBar(m_busyBox);
    // An empty range gives a moving indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(80);
    busyRow->addWidget(spinner);
    busyRow->addWidget(tm_import_sheet::caption(
        localized(QStringLiteral("Importing\u2026 large databases can take a minute.")), m_busyBox, secondary));
    busyRow->addStretch(1);
    stack->addWidget(m_busyBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    // Buttons in a dialog are auto-default, and Cancel would take over the Return key when
    // focused. Switching that off leaves Return to Import.
    cancel->setAutoDefault(false);
    m_import = new QPushButton(localized(QStringLiteral("Import")), this);
    m_import->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_import);
    stack->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The model is asked again at the click, because the button's enabled state dates from the
    // last refresh(). Starting the run does not close the sheet; it stays up with the busy row
    // until finished arrives.
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_model && m_model->canImport())
            m_model->runImport();
    });
    // refresh() sets this box too and so sends toggled itself; m_refreshing tells that from a
    // click. Without it the slot would write back and call refresh() from within refresh(). After
    // a real click refresh() is called directly, since assigning a plain field sends no signal.
    connect(m_range, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing || !m_model)
            return;
        m_model->useDateRange = on;
        refresh();
    });
    connect(m_onlyAthletes, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing && m_model)
            m_model->onlyAthletesInRange = on;
    });
    // Works like the range box: the day is stored first and refresh() then updates the meets line
    // and the Import button from it.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (m_refreshing || !m_model)
            return;
        m_model->meetsFrom = day;
        refresh();
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (m_refreshing || !m_model)
            return;
        m_model->meetsTo = day;
        refresh();
    });
    connect(&model, &MdbOptionsSheetModel::changed, this, &MdbOptionsSheet::refresh);
    // The import's end closes the sheet.
    connect(&model, &MdbOptionsSheetModel::finished, this, &QDialog::accept);
    // The widgets above are built without the range, dates or busy state, so this call must come
    // last, when all of them exist.
    refresh();
}

void MdbOptionsSheet::refresh()
{
    // If the model is gone, the sheet stays as it was last drawn.
    if (!m_model)
        return;
    const MdbOptionsSheetModel& model = *m_model;
    // Raised before the first setter and lowered after the last one. A return added in between
    // would leave it up, and the user's later changes to the range would be ignored.
    m_refreshing = true;
    m_range->setChecked(model.useDateRange);
    m_from->setDate(model.meetsFrom);
    m_to->setDate(model.meetsTo);
    m_from->setEnabled(model.useDateRange);
    m_to->setEnabled(model.useDateRange);
    m_onlyAthletes->setChecked(model.onlyAthletesInRange);
    m_rangeBox->setVisible(model.useDateRange);
    m_meets->setText(model.meetsLine());
    // A range that catches no meets is shown in red; otherwise the line has the normal secondary
    // colour.
    kit::setTextColor(m_meets, model.meetsInRange() == 0 ? tm_import_sheet::red(this) : kit::secondaryText(palette()));
    m_busyBox->setVisible(model.busy());
    m_import->setEnabled(model.canImport());
    m_refreshing = false;
    // Lines come and go with the range and the busy state. The wrapped note
    // can claim less height for the width than it takes, so the sheet is
    // never made shorter than its plain size hint.
    adjustSize();
    // adjustSize may also stop a window at two thirds of the screen. If it settles on 500 while
    // the hint is 520, the sheet is set to 520; a height of 520 or more is left alone.
    if (height() < sizeHint().height())
        resize(width(), sizeHint().height());
}

// open() returns at once, so the caller carries on while the sheet is up. No one keeps the
// pointer: the sheet deletes itself when it closes, whether accepted or rejected.
void presentMdbOptionsSheet(QWidget* parent, MdbOptionsSheetModel& model)
{
    auto* sheet = new MdbOptionsSheet(model, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace qvl
