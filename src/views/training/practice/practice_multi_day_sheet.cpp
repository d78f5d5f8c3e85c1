/*
 * Builds the dialog once, seeding the fields from the model; afterwards each input's signal writes
 * straight back into the model, so Add has nothing to collect from the widgets. Changes to the
 * dates or weekdays also run refresh(), which reads the preview, the button and the yards from the
 * model again. The dialog accepts only when the model reports that the practices were added.
 * install() ties this to the page: its maker creates the model and the sheet, opens it without
 * blocking, and passes its end on to `closed`.
 */
#include "views/training/practice/practice_multi_day_sheet.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "views/training/common/practice_pickers.h"
#include "views/training/practice/practice_sheets.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvl {

// `model` must not be null: it is moved into m_model and dereferenced while the widgets are built.
// `zoom` is applied to sizes and fonts here and not kept, so a later zoom change does not resize
// an open sheet.
PracticeMultiDaySheet::PracticeMultiDaySheet(std::unique_ptr<PracticeMultiDayModel> model, double zoom,
                                             QWidget* parent)
    : QDialog(parent), m_model(std::move(model))
{
    setObjectName(QStringLiteral("practiceMultiDaySheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Add to Several Days")));
    setFixedSize(kit::zoomedPixels(640, zoom), kit::zoomedPixels(600, zoom));
    setFont(kit::font(kit::smallControlSize, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(20, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(10, zoom));
    PracticeMultiDayModel& m = *m_model;

    auto* title = new QLabel(localized(QStringLiteral("Add to Several Days")), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    column->addWidget(title);
    // Without a template the subtitle is empty; skipping the label also avoids an extra gap from
    // the column's spacing.
    if (!m.subtitle().isEmpty()) {
        auto* subtitle = new QLabel(m.subtitle(), this);
        subtitle->setFont(kit::font(kit::calloutSize, zoom));
        kit::setTextColor(subtitle, kit::secondaryText(palette()));
        column->addWidget(subtitle);
    }

    auto* dates = new QHBoxLayout();
    m_from = new QDateEdit(m.start, this);
    m_through = new QDateEdit(m.end, this);
    for (QDateEdit* edit : {m_from, m_through}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(screenDateFormat());
        // Qt's own minimum for a date edit is 14 September 1752, so the lower limit is opened
        // explicitly. Neither picker limits the other, so a From later than Through does reach the
        // model.
        edit->setMinimumDate(QDate(1, 1, 1));
        edit->setMaximumDate(QDate(9999, 12, 31));
    }
    dates->addWidget(new QLabel(localized(QStringLiteral("From")), this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(localized(QStringLiteral("Through")), this));
    dates->addWidget(m_through);
    dates->addStretch(1);
    column->addLayout(dates);
    // Connected after the date and range are set: a dateChanged during construction would run
    // refresh() while m_preview, m_add and m_yards are still null.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        m_model->start = day;
        refresh();
    });
    connect(m_through, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        m_model->end = day;
        refresh();
    });

    auto* days = new QHBoxLayout();
    days->addWidget(new QLabel(localized(QStringLiteral("Days")), this));
    days->addWidget(new PracticeWeekdayToggles({[this] { return m_model->weekdays; },
                                                [this](const std::set<DayOfWeek>& v) {
                                                    // The weekdays decide which days match, so the new
                                                    // set must be stored before refresh() asks the model
                                                    // for the count.
                                                    m_model->weekdays = v;
                                                    refresh();
                                                }},
                                               this),
                    1);
    column->addLayout(days);

    auto* titleRow = new QHBoxLayout();
    auto* titleField = new QLineEdit(m.title, this);
    titleField->setPlaceholderText(localized(QStringLiteral("Title")));
    titleField->setAccessibleName(localized(QStringLiteral("Title")));
    // textEdited reports typing but not setText(). The title has no part in the preview, so it is
    // stored without a refresh.
    connect(titleField, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->title = t; });
    auto* session = new PracticeSessionPicker(
        {[this] { return m_model->session; }, [this](const DaySession& s) { m_model->session = s; }}, this);
    session->setFixedWidth(kit::zoomedPixels(190, zoom));
    titleRow->addWidget(titleField, 1);
    titleRow->addWidget(session);
    column->addLayout(titleRow);

    auto* teamRow = new QHBoxLayout();
    auto* team = new PracticeTeamPicker(m_model->store(), QStringLiteral("Team"),
                                        {[this] { return m_model->teamID; },
                                         [this](const std::optional<QUuid>& id) {
                                             m_model->teamID = id;
                                             // The group picker follows the chosen team. m_group
                                             // is created further down and read only when this
                                             // setter runs, so the setter must not fire before
                                             // then.
                                             m_group->setTeamID(id);
                                         }},
                                        QStringLiteral("Unassigned"), this);
    team->setFixedWidth(kit::zoomedPixels(260, zoom));
    // Starts on the same team as the team picker; later changes arrive through setTeamID() above.
    m_group = new PracticeGroupPicker(m_model->store(), QStringLiteral("Group"),
                                      {[this] { return m_model->groupID; },
                                       [this](const std::optional<QUuid>& id) { m_model->groupID = id; }},
                                      m.teamID, this);
    m_group->setFixedWidth(kit::zoomedPixels(220, zoom));
    teamRow->addWidget(team);
    teamRow->addWidget(m_group);
    teamRow->addStretch(1);
    column->addLayout(teamRow);

    auto* practiceRow = new QHBoxLayout();
    practiceRow->addWidget(new QLabel(localized(QStringLiteral("Practice")), this));
    practiceRow->addStretch(1);
    m_yards = new QLabel(this);
    kit::setTextColor(m_yards, kit::secondaryText(palette()));
    practiceRow->addWidget(m_yards);
    column->addLayout(practiceRow);
    auto* body = new QPlainTextEdit(m.bodyText, this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFont needs a pixel size above zero, so a very small zoom that rounds to 0 is raised to 1.
    mono.setPixelSize(std::max(1, kit::zoomedPixels(kit::bodySize, zoom)));
    body->setFont(mono);
    // The text changes the yards but not the matching days, so just that label is updated on each
    // change. The initial text was set before this connection; its yards come from the refresh()
    // at the end.
    connect(body, &QPlainTextEdit::textChanged, this, [this, body] {
        m_model->bodyText = body->toPlainText();
        m_yards->setText(m_model->yardsText());
    });
    column->addWidget(body, 1);
    auto* notes = new QLineEdit(m.notes, this);
    notes->setPlaceholderText(localized(QStringLiteral("Notes")));
    notes->setAccessibleName(localized(QStringLiteral("Notes")));
    connect(notes, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->notes = t; });
    column->addWidget(notes);

    auto* bottom = new QHBoxLayout();
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("multiDayPreview"));
    m_preview->setFont(kit::font(kit::captionSize, zoom));
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    // Keeps Cancel from becoming the default button when it takes focus, so Enter goes on meaning
    // Add.
    cancel->setAutoDefault(false);
    m_add = new QPushButton(this);
    m_add->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // On false the sheet stays open with its inputs intact, so the coach can change them and try
    // again.
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (m_model->addPractices())
            accept();
    });
    bottom->addWidget(m_preview);
    bottom->addStretch(1);
    bottom->addWidget(cancel);
    bottom->addWidget(m_add);
    column->addLayout(bottom);
    // Must come last: refresh() uses the preview, Add and yards widgets without null checks, and
    // gives them their first contents.
    refresh();
}

PracticeMultiDaySheet::~PracticeMultiDaySheet() = default;

void PracticeMultiDaySheet::refresh()
{
    m_preview->setText(m_model->previewText());
    // The warning red starts above the maximum: 400 matching days keep the secondary color, 401
    // turn red. No matching days is not a warning, as 0 is not above 400.
    kit::setTextColor(m_preview, m_model->previewIsWarning()
                                     ? (kit::isDark(palette()) ? QColor(0xff, 0x6b, 0x61) : QColor(0xd0, 0x31, 0x2d))
                                     : kit::secondaryText(palette()));
    m_add->setText(m_model->addButtonTitle());
    m_add->setEnabled(m_model->canAdd());
    m_yards->setText(m_model->yardsText());
}

void PracticeMultiDaySheet::install()
{
    setPracticeSheetMaker(PracticeSheet::multiDay, [](QWidget* parent, StoreFace& store,
                                                       const PracticeSheetRequest& request,
                                                       std::function<void()> closed) {
        // A request of another kind opens nothing but still calls `closed`, so the caller is not
        // left waiting for a sheet.
        const auto* multi = std::get_if<PracticeMultiDayRequest>(&request);
        if (!multi) {
            closed();
            return;
        }
        auto* sheet = new PracticeMultiDaySheet(
            std::make_unique<PracticeMultiDayModel>(store, multi->day, multi->teamID, multi->templatePractice),
            ZoomEnvironment::zoom(parent), parent);
        // open() returns at once, so the sheet must outlive this call and delete itself when
        // closed.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // finished follows both accept and reject, including closing the window, so this one
        // connection covers saved and unsaved ends.
        QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
        sheet->open();
    });
}

} // namespace qvl
