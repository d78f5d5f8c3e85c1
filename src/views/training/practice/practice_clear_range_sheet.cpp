/*
 * Builds a window-modal dialog around a PracticeClearRangeModel and keeps the two in step. Each
 * picker writes its value into the model and calls refresh(), which refills the team list, selects
 * the current source and shows the new count; a change in the database takes the same path.
 * m_scopes runs parallel to the items of the team picker and turns a chosen index back into a
 * scope. install() registers the factory through which the practice page opens the sheet.
 */
#include "views/training/practice/practice_clear_range_sheet.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "views/training/practice/practice_sheets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace practice_clear_range_sheet {
namespace {

// A picked day as the start of that day.
QDateTime dayStart(const QDate& day)
{
    // Goes through the calendar instead of building a QDateTime directly, so the result is made
    // the same way as the model's own start and end. A day the calendar rejects gives an invalid
    // QDateTime.
    const GregorianCalendar& calendar = sharedGregorianCalendar();
    if (const auto noon = calendar.date(day.year(), day.month(), day.day()))
        return calendar.startOfDay(*noon);
    return {};
}

} // namespace
} // namespace practice_clear_range_sheet

PracticeClearRangeSheet::PracticeClearRangeSheet(std::unique_ptr<PracticeClearRangeModel> model, double zoom,
                                                 QWidget* parent)
    : QDialog(parent), m_model(std::move(model))
{
    setObjectName(QStringLiteral("practiceClearRangeSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Clear Practice Calendar")));
    setFixedWidth(kit::zoomedPixels(480, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(20, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(10, zoom));

    auto* title = new QLabel(localized(QStringLiteral("Clear Practice Calendar")), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    column->addWidget(title);

    const GregorianCalendar& calendar = sharedGregorianCalendar();
    auto* dates = new QHBoxLayout();
    // The pickers get their dates and limits before their signals are connected. A dateChanged
    // during the setup would call refresh() while the combo boxes and the count label are still
    // null.
    m_from = new QDateEdit(calendar.day(m_model->start), this);
    m_through = new QDateEdit(calendar.day(m_model->end), this);
    for (QDateEdit* edit : {m_from, m_through}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(screenDateFormat());
        // Without this, QDateEdit accepts nothing before 14 September 1752.
        edit->setMinimumDate(QDate(1, 1, 1));
        edit->setMaximumDate(QDate(9999, 12, 31));
    }
    auto* fromLabel = new QLabel(localized(QStringLiteral("From")), this);
    fromLabel->setBuddy(m_from);
    auto* throughLabel = new QLabel(localized(QStringLiteral("Through")), this);
    throughLabel->setBuddy(m_through);
    dates->addWidget(fromLabel);
    dates->addWidget(m_from);
    dates->addWidget(throughLabel);
    dates->addWidget(m_through);
    dates->addStretch(1);
    column->addLayout(dates);
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        m_model->start = practice_clear_range_sheet::dayStart(day);
        refresh();
    });
    connect(m_through, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        m_model->end = practice_clear_range_sheet::dayStart(day);
        refresh();
    });

    auto* form = new QFormLayout();
    m_scope = new QComboBox(this);
    m_scope->setObjectName(QStringLiteral("clearScopePicker"));
    // The signal activated comes only from a choice by the user, so the refill in refresh() can't
    // come back here. The index is valid for m_scopes because both are filled in the same loop.
    connect(m_scope, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && size_t(index) < m_scopes.size())
            m_model->scope = m_scopes[size_t(index)];
        refresh();
    });
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("clearSourcePicker"));
    // These items are added once; refresh() only moves the current index. The handler below builds
    // the list again and counts on the same order.
    for (const auto& [text, source] : PracticeClearRangeModel::sourceChoices())
        m_source->addItem(text);
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        const auto choices = PracticeClearRangeModel::sourceChoices();
        if (index >= 0 && size_t(index) < choices.size())
            m_model->source = choices[size_t(index)].second;
        refresh();
    });
    form->addRow(localized(QStringLiteral("Team")), m_scope);
    form->addRow(localized(QStringLiteral("Only")), m_source);
    column->addLayout(form);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("clearCountLine"));
    m_count->setWordWrap(true);
    column->addWidget(m_count);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    // In a dialog, Return in a date field can press an auto-default button. With this off for
    // both, clearing takes a deliberate click.
    cancel->setAutoDefault(false);
    m_clear = kit::destructiveButton(localized(QStringLiteral("Clear")), this);
    m_clear->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sheet closes only after a successful clear; when nothing matched or the store refused,
    // it stays open with its choices.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_model->clear())
            accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(m_clear);
    column->addLayout(buttons);

    // Entries and teams can change while the sheet is open, for instance through an undo, and both
    // the count and the team list depend on them.
    connect(&m_model->store(), &StoreFace::databaseChanged, this, &PracticeClearRangeSheet::refresh);
    // The first call also fills the team picker, which is empty until then.
    refresh();
}

PracticeClearRangeSheet::~PracticeClearRangeSheet() = default;

// Safe to repeat: it reads the model and writes only to widgets and m_scopes, never back to the
// model.
void PracticeClearRangeSheet::refresh()
{
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps from being signalled.
        const QSignalBlocker block(m_scope);
        m_scope->clear();
        m_scopes.clear();
        // Stays -1 when the chosen team is no longer in the database. The picker then shows no
        // choice, while the model keeps its scope until the user picks another.
        int current = -1;
        for (const auto& [text, scope] : m_model->scopeChoices()) {
            // The size before push_back is the index of the item about to be added: with two
            // scopes stored, the first team gets index 2.
            if (scope == m_model->scope)
                current = int(m_scopes.size());
            m_scope->addItem(text);
            m_scopes.push_back(scope);
        }
        m_scope->setCurrentIndex(current);
    }
    {
        const QSignalBlocker block(m_source);
        const auto choices = PracticeClearRangeModel::sourceChoices();
        for (size_t i = 0; i < choices.size(); ++i) {
            if (choices[i].second == m_model->source)
                m_source->setCurrentIndex(int(i));
        }
    }
    const qsizetype count = m_model->matchingCount();
    m_count->setText(PracticeClearRangeModel::countLine(count));
    // Red from one matching entry on, with a lighter red on dark backgrounds, and the quiet
    // secondary colour at zero.
    kit::setTextColor(m_count, count >= 1 ? (kit::isDark(palette()) ? QColor(0xff, 0x6b, 0x61) : QColor(0xd0, 0x31, 0x2d))
                                          : kit::secondaryText(palette()));
    m_clear->setEnabled(count > 0);
}

void PracticeClearRangeSheet::install()
{
    setPracticeSheetMaker(PracticeSheet::clearRange, [](QWidget* parent, StoreFace& store,
                                                         const PracticeSheetRequest& request,
                                                         std::function<void()> closed) {
        // A request of another kind opens nothing, but closed() still has to run, since the caller
        // gets no other sign that the sheet is over.
        const auto* clear = std::get_if<PracticeClearRangeRequest>(&request);
        if (!clear) {
            closed();
            return;
        }
        auto* sheet = new PracticeClearRangeSheet(std::make_unique<PracticeClearRangeModel>(store, clear->month, clear->scope),
                                                  ZoomEnvironment::zoom(parent), parent);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The signal finished follows accept and reject alike, so closed() runs however the sheet
        // ends. The sheet is on the heap and deletes itself, because open() returns at once.
        QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
        sheet->open();
    });
}

} // namespace qvl
