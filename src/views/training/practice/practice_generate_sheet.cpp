/*
 * Builds the dialog in which a coach fills in a request, generates a practice, goes over it set by
 * set and saves it. Edits are written straight into the PracticeGenerateModel the dialog holds, so
 * generating, regenerating and saving need no step that gathers the widgets' values. The way back
 * is refreshReview, which redraws the review, the title and the button states from the model and
 * so has to follow a change of the practice. The constructor loads the defaults first, because the
 * form takes its starting values from the model while it is being built. A registered maker opens
 * the dialog and reports when it is done.
 */
#include "views/training/practice/practice_generate_sheet.h"

#include "analysis/practice/practice_text.h"
#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/zoom_environment.h"
#include "views/training/common/practice_picker_rows.h"
#include "views/training/common/practice_pickers.h"
#include "views/training/practice/practice_month_grid.h"
#include "views/training/practice/practice_sheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

namespace practice_generate_sheet {
namespace {

// A value with its label and − / + buttons. The buttons step within the
// range; a value from outside the range (a stored default) is shown as it
// is until the coach steps.
QLabel* addStepper(QWidget* parent, QBoxLayout* layout, qint64& value, qint64 low, qint64 high, qint64 step,
                   std::function<QString(qint64)> text, double zoom)
{
    // The value is held by reference and changed from later clicks, so it has to outlive the
    // buttons; the callers here pass fields of the sheet's model. The returned label is the one
    // that shows the value.
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(text(value), parent);
    auto* minus = new QToolButton(parent);
    minus->setText(QStringLiteral("\u2212"));
    minus->setAccessibleName(QStringLiteral("Decrease"));
    auto* plus = new QToolButton(parent);
    plus->setText(QStringLiteral("+"));
    plus->setAccessibleName(QStringLiteral("Increase"));
    for (QWidget* w : std::initializer_list<QWidget*>{label, minus, plus})
        w->setFont(kit::font(kit::smallControlSize, zoom));
    // A value outside the range first lands on the nearer bound, whichever button is clicked: with
    // 30 to 240 in steps of 5, a stored 300 goes to 240 and a stored 10 to 30. Inside the range
    // the step is added and cut off at the bound, so 238 goes up to 240. Steps aren't snapped to
    // multiples: 92 goes to 97.
    const auto move = [&value, low, high, step, label, text](qint64 by) {
        const qint64 next = value > high ? high : value < low ? low : std::clamp(value + by, low, high);
        value = next;
        label->setText(text(value));
    };
    // The label is the context object, so the connection ends with it and the captured pointer
    // can't be used after the label is destroyed.
    QObject::connect(minus, &QToolButton::clicked, label, [move, step] { move(-step); });
    QObject::connect(plus, &QToolButton::clicked, label, [move, step] { move(step); });
    row->addWidget(label, 1);
    row->addWidget(minus);
    row->addWidget(plus);
    layout->addLayout(row);
    return label;
}

// Puts a number into a text after its translation has been looked up, so the key must keep its
// %lld placeholder: "Lanes: %lld" is one entry for all values, and with 6 it reads "Lanes: 6"
// where the text is untranslated.
QString count(const char* key, qint64 value)
{
    return localized(QString::fromUtf8(key)).replace(QStringLiteral("%lld"), QString::number(value));
}

} // namespace
} // namespace practice_generate_sheet

// Takes over the model and builds the sheet from it in a fixed order: defaults, form, review,
// footer, and then the first refresh, which touches widgets from all three parts.
PracticeGenerateSheet::PracticeGenerateSheet(std::unique_ptr<PracticeGenerateModel> model, double zoom, QWidget* parent)
    : QDialog(parent), m_model(std::move(model)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("practiceGenerateSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Generate Practice")));
    // Never larger than the window it is opened over: on a small laptop
    // screen a taller sheet puts its footer below the screen's edge.
    QSize size(kit::zoomedPixels(1020, zoom), kit::zoomedPixels(720, zoom));
    // Width and height are limited separately: 1020 by 720 over a window of 900 by 800 becomes 900
    // by 720. Without a parent the zoomed size stands.
    if (parent)
        size = size.boundedTo(parent->window()->size());
    setFixedSize(size);
    // Has to come before buildForm and buildFooter, which copy the model's values into the widgets
    // once; defaults loaded later would not show.
    m_model->loadDefaults();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(localized(QStringLiteral("Generate Practice")), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    const int pad = kit::zoomedPixels(12, zoom);
    title->setContentsMargins(pad, pad, pad, pad);
    layout->addWidget(title);
    layout->addWidget(kit::divider(Qt::Horizontal, this));

    auto* main = new QHBoxLayout();
    main->setSpacing(0);
    main->addWidget(buildForm());
    main->addWidget(kit::divider(Qt::Vertical, this));
    m_review = new QStackedWidget(this);
    // The order of the two pages matters: refreshReview selects them by index, 0 for this empty
    // state and 1 for the scrolled review added below.
    m_review->addWidget(new EmptyState(QStringLiteral("wand.and.stars"), QStringLiteral("Generate a practice"),
                                       QStringLiteral("Pick a level and focus, set a yardage or a duration, then "
                                                      "Generate. Each set can be regenerated on its own before you "
                                                      "save."),
                                       m_review));
    auto* scroll = new QScrollArea(m_review);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_reviewContent = new QWidget(scroll);
    m_reviewLayout = new QVBoxLayout(m_reviewContent);
    m_reviewLayout->setContentsMargins(pad, pad, pad, pad);
    m_reviewLayout->setSpacing(kit::zoomedPixels(8, zoom));
    scroll->setWidget(m_reviewContent);
    m_review->addWidget(scroll);
    main->addWidget(m_review, 1);
    layout->addLayout(main, 1);
    layout->addWidget(kit::divider(Qt::Horizontal, this));
    layout->addWidget(buildFooter());
    // Comes last because it uses m_generate from the form, m_save and m_title from the footer, and
    // the review's stack and layout.
    refreshReview();
}

PracticeGenerateSheet::~PracticeGenerateSheet() = default;

// Builds the left column and returns it for the caller to place. Besides the widgets it sets
// m_facility, m_poolSteppers and m_generate, which the refresh methods rely on.
QWidget* PracticeGenerateSheet::buildForm()
{
    using practice_generate_sheet::addStepper;
    using practice_generate_sheet::count;
    const double z = m_zoom;
    // The choices scroll; Generate stays under them, in sight however far
    // the form reaches, since the empty review asks for it by name.
    auto* side = new QWidget(this);
    side->setFixedWidth(kit::zoomedPixels(390, z));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    auto* scroll = new QScrollArea(side);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideLayout->addWidget(scroll, 1);
    auto* form = new QWidget(scroll);
    form->setFont(kit::font(kit::smallControlSize, z));
    auto* column = new QVBoxLayout(form);
    const int pad = kit::zoomedPixels(12, z);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(10, z));
    // The steppers and yard fields below keep references or pointers to fields of this object, so
    // the model must not be swapped for another while the sheet is open.
    PracticeGenerateModel& m = *m_model;

    auto* practice = new FormCard(QStringLiteral("Practice"), QString(), form);
    practice->setZoom(z);
    QVBoxLayout* p = practice->contentLayout();
    const auto picker = [&](const QString& label, QComboBox* combo) {
        auto* row = new QHBoxLayout();
        auto* text = new QLabel(label, practice);
        text->setBuddy(combo);
        row->addWidget(text);
        row->addWidget(combo, 1);
        p->addLayout(row);
    };
    auto* level = new QComboBox(practice);
    for (const PickerRow<TrainingLevel>& row : trainingLevelPickerRows())
        level->addItem(row.text);
    // The starting row is the enum's number, while a pick is read back from the row list. The two
    // agree only while the rows follow the enum's order from 0. The connection is to activated,
    // which reports the user's picks and not this call.
    level->setCurrentIndex(int(m.level));
    connect(level, &QComboBox::activated, this, [this](int i) { m_model->level = trainingLevelPickerRows().at(size_t(i)).tag; });
    picker(localized(QStringLiteral("Level")), level);
    auto* focus = new QComboBox(practice);
    // The length is passed along, so the conversion doesn't depend on a terminating null.
    for (const auto& c : EnumTraits<PracticeFocus>::cases)
        focus->addItem(localized(QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))));
    // As with the level, the enum's number serves as the row, so EnumTraits' cases must stay in
    // the order of the enum's values.
    focus->setCurrentIndex(int(m.focus));
    connect(focus, &QComboBox::activated, this,
            [this](int i) { m_model->focus = EnumTraits<PracticeFocus>::cases[size_t(i)].value; });
    picker(localized(QStringLiteral("Focus")), focus);
    auto* zone = new QComboBox(practice);
    zone->addItem(localized(QStringLiteral("None")));
    for (const auto& c : EnumTraits<EnergyZone>::cases)
        zone->addItem(PracticeGenerateModel::zoneText(c.value));
    // The "None" row shifts the zones down by one: a zone numbered 2 is shown at row 3, and
    // picking row 3 reads cases[2]. Row 0 clears the zone.
    zone->setCurrentIndex(m.zone ? int(*m.zone) + 1 : 0);
    connect(zone, &QComboBox::activated, this, [this](int i) {
        m_model->zone = i <= 0 ? std::nullopt : std::optional<EnergyZone>(EnumTraits<EnergyZone>::cases[size_t(i - 1)].value);
    });
    picker(localized(QStringLiteral("Energy zone")), zone);

    auto* targetRow = new QHBoxLayout();
    targetRow->addWidget(new QLabel(localized(QStringLiteral("Target yards")), practice));
    auto* target = new QLineEdit(m.targetText, practice);
    target->setPlaceholderText(localized(QStringLiteral("auto")));
    target->setFixedWidth(kit::zoomedPixels(70, z));
    // The text is kept as typed, whether or not it is a number; the field has no validator, so
    // whoever reads targetText has to cope with any input.
    connect(target, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->targetText = t; });
    targetRow->addWidget(target);
    targetRow->addStretch(1);
    p->addLayout(targetRow);
    addStepper(practice, p, m.minutes, 30, 240, 5, [](qint64 v) { return count("%lld min", v); }, z);

    auto* yards = new QHBoxLayout();
    const auto yardField = [&](const QString& label, QString& bound) {
        yards->addWidget(new QLabel(label, practice));
        auto* field = new QLineEdit(bound, practice);
        field->setPlaceholderText(QStringLiteral("\u2014"));
        field->setFixedWidth(kit::zoomedPixels(56, z));
        // The slot copies the field's address, so it doesn't lean on this lambda's parameter after
        // the call has returned. It writes into the model directly, which is why that object must
        // stay where it is.
        QString* target = &bound;
        connect(field, &QLineEdit::textEdited, this, [target](const QString& t) { *target = t; });
        yards->addWidget(field);
    };
    yardField(localized(QStringLiteral("Kick")), m.kickText);
    yardField(localized(QStringLiteral("Pull")), m.pullText);
    yardField(localized(QStringLiteral("Sprint")), m.sprintText);
    yards->addStretch(1);
    p->addLayout(yards);
    addStepper(practice, p, m.instructional, 0, 10, 1,
               [](qint64 v) { return count("Instruction between sets: %lld min", v); }, z);
    m_offset = addStepper(practice, p, m.intervalOffset, -20, 30, 1,
                          [](qint64 v) { return PracticeGenerateModel::intervalOffsetText(v); }, z);
    column->addWidget(practice);

    auto* equipment = new FormCard(QStringLiteral("Equipment unavailable"), QString(), form);
    equipment->setZoom(z);
    // The toggles get a getter and a setter instead of the set itself; a change hands over the
    // whole set, which replaces the one in the model.
    auto* toggles = new PracticeEquipmentToggles({[this] { return m_model->unavailable; },
                                                  [this](const std::set<EquipmentItem>& v) { m_model->unavailable = v; }},
                                                 equipment);
    toggles->setZoom(z);
    equipment->contentLayout()->addWidget(toggles);
    column->addWidget(equipment);

    auto* pool = new FormCard(QStringLiteral("Pool"), QString(), form);
    pool->setZoom(z);
    auto* useFacility = new QCheckBox(localized(QStringLiteral("Use facility setup")), pool);
    useFacility->setChecked(m.useFacility);
    // The line is read from the model once, here, so it reflects the setup as it was when the
    // sheet was built.
    m_facility = new QLabel(m.facilityLine(), pool);
    // With Qt's default format a text that looks like markup would be rendered as rich text.
    m_facility->setTextFormat(Qt::PlainText);
    m_facility->setWordWrap(true);
    m_facility->setFont(kit::font(kit::captionSize, z));
    kit::setTextColor(m_facility, kit::secondaryText(palette()));
    m_poolSteppers = new QWidget(pool);
    auto* steppers = new QVBoxLayout(m_poolSteppers);
    steppers->setContentsMargins(0, 0, 0, 0);
    addStepper(m_poolSteppers, steppers, m.lanes, 1, 12, 1, [](qint64 v) { return count("Lanes: %lld", v); }, z);
    addStepper(m_poolSteppers, steppers, m.swimmers, 1, 200, 1, [](qint64 v) { return count("Swimmers: %lld", v); }, z);
    // Connected only after the starting state is set and both m_facility and m_poolSteppers exist,
    // because refreshForm uses both pointers.
    connect(useFacility, &QCheckBox::toggled, this, [this](bool on) {
        m_model->useFacility = on;
        refreshForm();
    });
    pool->contentLayout()->addWidget(useFacility);
    pool->contentLayout()->addWidget(m_facility);
    pool->contentLayout()->addWidget(m_poolSteppers);
    column->addWidget(pool);

    auto* special = new FormCard(QStringLiteral("Special requests"),
                                 QStringLiteral("e.g. \"no fly, add underwaters, broken 200s\""), form);
    special->setZoom(z);
    auto* requests = new QPlainTextEdit(m.requests, special);
    requests->setPlaceholderText(localized(QStringLiteral("Requests")));
    // Two to four lines of text plus padding: a line spacing of 16 pixels and a padding of 12 give
    // a height between 44 and 76. Measuring the editor's own font keeps this right at other zoom
    // levels.
    const int line = QFontMetrics(requests->font()).lineSpacing();
    requests->setMinimumHeight(2 * line + kit::zoomedPixels(12, z));
    requests->setMaximumHeight(4 * line + kit::zoomedPixels(12, z));
    connect(requests, &QPlainTextEdit::textChanged, this, [this, requests] { m_model->requests = requests->toPlainText(); });
    special->contentLayout()->addWidget(requests);
    column->addWidget(special);

    m_generate = new QPushButton(kit::symbol(QStringLiteral("wand.and.stars"), palette().color(QPalette::ButtonText),
                                             kit::zoomedPixels(16, z)),
                                 localized(QStringLiteral("Generate")), side);
    m_generate->setObjectName(QStringLiteral("practiceGenerateButton"));
    // Push buttons in a QDialog are auto-default unless told otherwise; with the focus on it,
    // Generate would take the Return key over from Save.
    m_generate->setAutoDefault(false);
    m_generate->setFont(kit::font(kit::bodySize, z));
    connect(m_generate, &QPushButton::clicked, this, &PracticeGenerateSheet::generate);
    // Takes up the spare height, so the cards stay together at the top when the form is shorter
    // than the view.
    column->addStretch(1);
    // The form is handed over only once its layout is in place, as QScrollArea expects; the scroll
    // area owns it from here on.
    scroll->setWidget(form);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(pad, kit::zoomedPixels(8, z), pad, kit::zoomedPixels(8, z));
    bar->addWidget(m_generate);
    bar->addStretch(1);
    sideLayout->addWidget(kit::divider(Qt::Horizontal, side));
    sideLayout->addLayout(bar);
    // Settles which of the facility line and the steppers shows at first, as the checkbox's signal
    // wasn't connected when its state was set.
    refreshForm();
    return side;
}

// Builds the bottom row and sets m_title, m_group and m_save. It has to run before the first
// refreshReview, which fills the title and enables or disables Save.
QWidget* PracticeGenerateSheet::buildFooter()
{
    const double z = m_zoom;
    auto* footer = new QWidget(this);
    footer->setFont(kit::font(kit::smallControlSize, z));
    auto* row = new QHBoxLayout(footer);
    const int pad = kit::zoomedPixels(12, z);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(kit::zoomedPixels(8, z));
    m_title = new QLineEdit(footer);
    m_title->setObjectName(QStringLiteral("practiceGenerateTitle"));
    m_title->setPlaceholderText(localized(QStringLiteral("Title")));
    m_title->setFixedWidth(kit::zoomedPixels(220, z));
    // textEdited reports typing only, so the setText in refreshReview doesn't come back through
    // here.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_model->title = t; });
    auto* date = new QDateEdit(sharedGregorianCalendar().day(m_model->date), footer);
    date->setCalendarPopup(true);
    date->setDisplayFormat(screenDateFormat());
    date->setFixedWidth(kit::zoomedPixels(120, z));
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // The day changes; the time of day the sheet was given stays.
        const QDateTime held = m_model->date;
        // A sheet given 6 May 17:30 and moved to 8 May holds 8 May 17:30. The time is taken in
        // local time, to match the day the editor shows; a date that was never valid gets noon.
        m_model->date = QDateTime(day, held.isValid() ? held.toLocalTime().time() : QTime(12, 0), Qt::LocalTime);
    });
    auto* session = new PracticeSessionPicker({[this] { return m_model->session; },
                                               [this](const DaySession& s) { m_model->session = s; }},
                                              footer);
    auto* team = new PracticeTeamPicker(m_model->store(), localized(QStringLiteral("Team")),
                                        {[this] { return m_model->teamID; },
                                         [this](const std::optional<QUuid>& id) {
                                             m_model->teamID = id;
                                             // m_group is created just below and looked up when
                                             // this setter runs, so the setter may be called only
                                             // after the footer is complete. The group picker is
                                             // told of the new team because it was built for the
                                             // earlier one.
                                             m_group->setTeamID(id);
                                         }},
                                        localized(QStringLiteral("Unassigned")), footer);
    m_group = new PracticeGroupPicker(m_model->store(), localized(QStringLiteral("Group")),
                                      {[this] { return m_model->groupID; },
                                       [this](const std::optional<QUuid>& id) { m_model->groupID = id; }},
                                      m_model->teamID, footer);
    // The pickers' titles are hidden in the footer; the pop-ups keep them
    // as their accessible names.
    for (QWidget* picker : std::initializer_list<QWidget*>{session, team, m_group}) {
        // The search covers the picker's whole subtree and gives null where there is no match, so
        // a picker without a label is left as it is. The name is copied before the label is
        // hidden.
        if (auto* title = picker->findChild<QLabel*>()) {
            if (auto* combo = picker->findChild<QComboBox*>())
                combo->setAccessibleName(title->text());
            title->hide();
        }
    }
    session->setFixedWidth(kit::zoomedPixels(130, z));
    team->setFixedWidth(kit::zoomedPixels(150, z));
    m_group->setFixedWidth(kit::zoomedPixels(130, z));
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), footer);
    cancel->setAutoDefault(false);
    m_save = new QPushButton(localized(QStringLiteral("Save to calendar")), footer);
    // Return in a single-line field triggers Save, but only once there is a practice, since
    // refreshReview keeps the button disabled until then.
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A refused save leaves the sheet open with the practice still in the model, so the coach
        // can try again or cancel.
        if (m_model->save())
            accept();
    });
    row->addWidget(m_title);
    row->addWidget(date);
    row->addWidget(session);
    row->addWidget(team);
    row->addWidget(m_group);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_save);
    return footer;
}

// Shows exactly one of the two pool views. The steppers are hidden, not reset, so lanes and
// swimmers chosen earlier are there again when the box is unchecked.
void PracticeGenerateSheet::refreshForm()
{
    m_facility->setVisible(m_model->useFacility);
    m_poolSteppers->setVisible(!m_model->useFacility);
}

// Can redraw at once, unlike regenerate: the Generate button stands outside the review and isn't
// deleted by the redraw.
void PracticeGenerateSheet::generate()
{
    m_model->generate();
    refreshReview();
}

// The segment is named by its id and not by its position, so a click that arrives after the
// practice has changed can't hit another set. When the model returns false, the review stays as it
// is.
void PracticeGenerateSheet::regenerate(const QUuid& segmentID)
{
    // Redrawing deletes the card that holds the clicked button. With the sheet as the timer's
    // context, the redraw is dropped if the sheet is destroyed first.
    if (m_model->regenerate(segmentID))
        // The card's own button asked: redrawn once its click is over.
        QTimer::singleShot(0, this, [this] { refreshReview(); });
}

// Throws away the review's widgets and builds them again from the model's practice, so it can be
// called at any time after construction and leaves nothing of the earlier practice behind.
void PracticeGenerateSheet::refreshReview()
{
    const double z = m_zoom;
    const std::optional<Practice>& practice = m_model->practice();
    m_save->setEnabled(practice.has_value());
    m_generate->setText(localized(practice ? QStringLiteral("Generate again") : QStringLiteral("Generate")));
    // Typed titles are in the model already, so this puts them back unless the model has set a new
    // one.
    m_title->setText(m_model->title);
    m_review->setCurrentIndex(practice ? 1 : 0);
    // takeAt passes ownership of the layout item to the caller but leaves its widget alone, so
    // both have to be deleted. The closing stretch has no widget. Widgets go through deleteLater,
    // which waits for the event loop and so spares one that is still handling an event.
    while (QLayoutItem* item = m_reviewLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The label belonged to the header just scheduled for deletion; without a practice no new one
    // follows, and the pointer would dangle.
    m_total = nullptr;
    if (!practice)
        return;

    // The row sits in a widget of its own, so the clearing loop above removes it with its labels
    // as one item.
    auto* header = new QWidget(m_reviewContent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kit::zoomedPixels(14, z));
    m_total = new QLabel(practiceYardsText(practice->totalYards), header);
    m_total->setObjectName(QStringLiteral("practiceGeneratedTotal"));
    m_total->setFont(kit::font(kit::title2Size, z, QFont::DemiBold));
    // 90 estimated minutes read "~90 min" where the text is untranslated.
    auto* minutes = new QLabel(QStringLiteral("~") + practice_generate_sheet::count("%lld min", practice->estimatedMinutes), header);
    auto* kind = new QLabel(localized(rawValue(practice->focus)) + QStringLiteral(" \u00B7 ")
                                + localized(rawValue(practice->level)),
                            header);
    for (QLabel* l : {minutes, kind})
        kit::setTextColor(l, kit::secondaryText(palette()));
    row->addWidget(m_total);
    row->addWidget(minutes);
    row->addWidget(kind);
    row->addStretch(1);
    m_reviewLayout->addWidget(header);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt accepts only pixel sizes above zero, so a very small zoom is held at 1.
    mono.setPixelSize(std::max(1, kit::zoomedPixels(kit::calloutSize, z)));
    for (const PracticeSegment& segment : practice->segments) {
        auto* card = new FormCard(QString(), QString::number(segment.yards) + QStringLiteral(" yd"), m_reviewContent);
        card->setZoom(z);
        card->setRecordTitle(segment.label);
        auto* lines = new QLabel(segment.lines.join(QLatin1Char('\n')), card);
        // Set lines are shown character for character; the default format could take a line with
        // angle brackets for markup and drop part of it.
        lines->setTextFormat(Qt::PlainText);
        lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->setWordWrap(true);
        lines->setFont(mono);
        card->contentLayout()->addWidget(lines);
        auto* again = new QToolButton(card);
        again->setText(localized(QStringLiteral("Regenerate")));
        again->setIcon(kit::symbol(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText),
                                   kit::zoomedPixels(12, z)));
        again->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        again->setFont(kit::font(kit::smallControlSize, z));
        // The id is copied because the segment is a reference into the model's practice, which may
        // have been replaced by the time the button is clicked.
        const QUuid id = segment.id;
        connect(again, &QToolButton::clicked, this, [this, id] { regenerate(id); });
        card->contentLayout()->addWidget(again, 0, Qt::AlignLeft);
        m_reviewLayout->addWidget(card);
    }
    if (!practice->notes.isEmpty()) {
        auto* notes = new FormCard(QStringLiteral("Notes"), QString(), m_reviewContent);
        notes->setZoom(z);
        for (const QString& note : practice->notes) {
            auto* label = new QLabel(QStringLiteral("\u2022 ") + note, notes);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(kit::font(kit::captionSize, z));
            notes->contentLayout()->addWidget(label);
        }
        m_reviewLayout->addWidget(notes);
    }
    if (!practice->requiredEquipment.empty()) {
        QStringList items;
        for (const EquipmentItem item : practice->requiredEquipment)
            items << rawValue(item);
        // Sorting by the shown text makes the line independent of the order in which the practice
        // holds its equipment.
        std::sort(items.begin(), items.end());
        auto* equipment = new QLabel(localized(QStringLiteral("Equipment: ")) + items.join(QStringLiteral(", ")),
                                     m_reviewContent);
        equipment->setWordWrap(true);
        equipment->setFont(kit::font(kit::captionSize, z));
        kit::setTextColor(equipment, kit::secondaryText(palette()));
        m_reviewLayout->addWidget(equipment);
    }
    // Keeps the cards at their natural height at the top when they don't fill the view.
    m_reviewLayout->addStretch(1);
}

// Registers how the sheet is made, so other code can open it by its PracticeSheet value without
// knowing this class.
void PracticeGenerateSheet::install()
{
    setPracticeSheetMaker(PracticeSheet::generate, [](QWidget* parent, StoreFace& store,
                                                       const PracticeSheetRequest& request,
                                                       std::function<void()> closed) {
        // get_if gives null when the request holds another kind. closed is called even then, so
        // the caller isn't left waiting for a sheet that never opens.
        const auto* generate = std::get_if<PracticeGenerateRequest>(&request);
        if (!generate) {
            closed();
            return;
        }
        auto* sheet = new PracticeGenerateSheet(
            std::make_unique<PracticeGenerateModel>(store, generate->day, generate->teamID),
            ZoomEnvironment::zoom(parent), parent);
        // open returns at once, so no caller is left to delete the sheet; it deletes itself when
        // it closes.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // finished is emitted after accept as well as reject, so closed runs for Save, Cancel and
        // Escape alike. The callback is copied into the lambda because the parameter is gone by
        // then.
        QObject::connect(sheet, &QDialog::finished, sheet, [closed] { closed(); });
        sheet->open();
    });
}

} // namespace qvl
