/*
 * Builds a plan's setup form as a scrolling column of cards: the first holds the season's basic
 * fields, and the next six hold one section widget each. All of them work on one
 * `SeasonSetupFormModel` made for the plan's ID, so an edit goes through the model's setters and
 * comes back by way of the store's `databaseChanged` signal and `refresh()`. That method blocks
 * the signals of the fields it fills itself, so a value being drawn is not taken for an edit. The
 * fields must all exist before the first refresh, which therefore ends the constructor.
 */
#include "views/training/season/season_setup_form.h"

#include "model/dates.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/symbol_icon.h"
#include "views/training/common/practice_picker_rows.h"
#include "views/training/common/practice_pickers.h"
#include "views/training/season/season_setup_sections.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl {

SeasonSetupForm::SeasonSetupForm(StoreFace& store, const QUuid& planID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, planID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("seasonSetupForm"));
    installKitSymbols();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the column follow the width of the scroll area instead of staying at its own size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    auto* layout = new QVBoxLayout(column);
    const int margin = kit::zoomedPixels(16, zoom);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kit::zoomedPixels(14, zoom));
    // The cards are made once, in the model's order. The fixed indexes 0 to 6 used below need at
    // least seven of them, and a change of order in the model has to be matched here.
    for (const SeasonSetupFormModel::Card& info : m_model.cards()) {
        auto* card = new FormCard(info.title, info.subtitle, column);
        card->setZoom(zoom);
        layout->addWidget(card);
        m_cards.push_back(card);
    }
    // Takes up spare height, so the cards keep their own height at the top of a tall window.
    layout->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    buildSeasonCard(m_cards.front());
    m_meets = new SeasonMeetsSection(m_model, zoom, m_cards[1]);
    m_twoADays = new TwoADaySection(m_model, zoom, m_cards[2]);
    m_daysOff = new DaysOffSection(m_model, zoom, m_cards[3]);
    m_equipment = new EquipmentBlackoutsSection(m_model, zoom, m_cards[4]);
    m_phaseBounds = new PhaseBoundsSection(m_model, zoom, m_cards[5]);
    m_pool = new PoolGroupsSection(m_model, zoom, m_cards[6]);
    m_cards[1]->contentLayout()->addWidget(m_meets);
    m_cards[2]->contentLayout()->addWidget(m_twoADays);
    m_cards[3]->contentLayout()->addWidget(m_daysOff);
    m_cards[4]->contentLayout()->addWidget(m_equipment);
    m_cards[5]->contentLayout()->addWidget(m_phaseBounds);
    m_cards[6]->contentLayout()->addWidget(m_pool);
    // Child widgets that have not set a font of their own inherit this one.
    setFont(kit::font(kit::smallControlSize, zoom));
    connect(&store, &StoreFace::databaseChanged, this, &SeasonSetupForm::refresh);
    refresh();
}

// Creates the fields and their connections without values; `refresh()` supplies those. The
// connections write each edit to the model directly.
void SeasonSetupForm::buildSeasonCard(FormCard* card)
{
    QWidget* body = card;
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(kit::zoomedPixels(10, m_zoom));
    card->contentLayout()->addLayout(grid);

    // Row 1: name and team.
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("planNameField"));
    m_name->setPlaceholderText(localized(QStringLiteral("Plan name")));
    // `textEdited` reports the user's typing only, not a `setText` from `refresh()`.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setName(text); });
    m_team = new PracticeTeamPicker(
        m_model.store(), localized(QStringLiteral("Team")),
        ValueBinding<std::optional<QUuid>>{[this] { return m_model.plan().teamID; },
                                           [this](const std::optional<QUuid>& id) { m_model.setTeamID(id); }},
        localized(QStringLiteral("No team")), body);
    // A long team name gives up width to the plan's name instead of
    // widening the form past a narrow window's side.
    if (auto* teams = m_team->findChild<QComboBox*>()) {
        // The width hint now comes from 16 characters plus the icon, not from the longest team
        // name in the list.
        teams->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        teams->setMinimumContentsLength(16);
    }
    // The name above the team, each as wide as the card: side by side in a
    // narrow window the team's name was cut.
    auto* row1 = new QVBoxLayout();
    row1->addWidget(m_name);
    row1->addWidget(m_team);
    grid->addLayout(row1, 0, 0, 1, 2);

    // Row 2: the season's days.
    const auto datePicker = [this, body](const QString& name) {
        auto* picker = new QDateEdit(body);
        picker->setObjectName(name);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(screenDateFormat());
        return picker;
    };
    m_start = datePicker(QStringLiteral("seasonStartPicker"));
    m_end = datePicker(QStringLiteral("seasonEndPicker"));
    // `dateChanged` is also emitted when code sets the date, which is why `refresh()` has to block
    // both pickers.
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setStartDay(day); });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setEndDay(day); });
    auto* row2 = new QHBoxLayout();
    row2->addWidget(new QLabel(localized(QStringLiteral("Starts")), body));
    row2->addWidget(m_start);
    row2->addSpacing(kit::zoomedPixels(12, m_zoom));
    row2->addWidget(new QLabel(localized(QStringLiteral("Ends")), body));
    row2->addWidget(m_end);
    row2->addStretch(1);
    grid->addLayout(row2, 1, 0, 1, 2);

    // Row 3: level and peak yardage.
    m_level = new QComboBox(body);
    m_level->setObjectName(QStringLiteral("seasonLevelPicker"));
    for (const PickerRow<TrainingLevel>& row : trainingLevelPickerRows())
        m_level->addItem(row.text, int(row.tag));
    // `activated` fires only for a choice by the user. The level travels as the item's data, so
    // the order of the rows does not matter here or in `refresh()`.
    connect(m_level, &QComboBox::activated, this,
            [this] { m_model.setLevel(TrainingLevel(m_level->currentData().toInt())); });
    m_peak = new QLineEdit(body);
    m_peak->setObjectName(QStringLiteral("peakWeeklyYardsField"));
    m_peak->setMaximumWidth(kit::zoomedPixels(100, m_zoom));
    // Each keystroke is parsed by the rules of the user's locale; in US English both "40000" and
    // "40,000" store 40000. Text that does not read as a whole number, such as an empty field or
    // "12a", leaves the stored value as it was.
    connect(m_peak, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const qint64 value = QLocale().toLongLong(text, &ok);
        if (ok)
            m_model.setPeakWeeklyYards(value);
    });
    m_levelDefault = new QPushButton(body);
    m_levelDefault->setObjectName(QStringLiteral("levelDefaultButton"));
    // Uses the level the button's title was last drawn for, so a click applies the default that
    // the user read on it.
    connect(m_levelDefault, &QPushButton::clicked, this, [this] { m_model.useLevelDefault(m_drawnLevel); });
    auto* row3 = new QHBoxLayout();
    auto* levelLabel = new QLabel(localized(QStringLiteral("Level")), body);
    levelLabel->setBuddy(m_level);
    row3->addWidget(levelLabel);
    row3->addWidget(m_level);
    row3->addSpacing(kit::zoomedPixels(12, m_zoom));
    auto* peakLabel = new QLabel(localized(QStringLiteral("Peak weekly yards")), body);
    peakLabel->setBuddy(m_peak);
    row3->addWidget(peakLabel);
    row3->addWidget(m_peak);
    row3->addWidget(m_levelDefault);
    row3->addStretch(1);
    grid->addLayout(row3, 2, 0, 1, 2);

    // Row 4: practice days.
    m_days = new PracticeWeekdayToggles(
        ValueBinding<std::set<DayOfWeek>>{[this] { return m_model.plan().setup.practiceDays; },
                                          [this](const std::set<DayOfWeek>& days) { m_model.setPracticeDays(days); }},
        body);
    auto* row4 = new QHBoxLayout();
    row4->addWidget(new QLabel(localized(QStringLiteral("Practice days")), body));
    row4->addWidget(m_days);
    row4->addStretch(1);
    grid->addLayout(row4, 3, 0, 1, 2);

    // Row 5: the two steppers, titled with their values.
    m_practice = new QSpinBox(body);
    m_practice->setObjectName(QStringLiteral("practiceMinutesStepper"));
    // The spin box forces any value it is given into this range, so a stored value outside it is
    // drawn at the nearest limit.
    m_practice->setRange(SeasonSetupFormModel::practiceMinutesMin, SeasonSetupFormModel::practiceMinutesMax);
    m_practice->setSingleStep(SeasonSetupFormModel::practiceMinutesStep);
    m_practice->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // `valueChanged` also fires for changes made by code. Were it not blocked in `refresh()`,
    // merely drawing an out-of-range value would write the limit into the plan.
    connect(m_practice, &QSpinBox::valueChanged, this, [this](int v) { m_model.setDefaultPracticeMinutes(v); });
    m_instruction = new QSpinBox(body);
    m_instruction->setObjectName(QStringLiteral("instructionMinutesStepper"));
    m_instruction->setRange(SeasonSetupFormModel::instructionMinutesMin, SeasonSetupFormModel::instructionMinutesMax);
    connect(m_instruction, &QSpinBox::valueChanged, this, [this](int v) { m_model.setInstructionMinutes(v); });
    // The labels stay empty until `refresh()` puts the stored minutes into their text.
    m_practiceTitle = new QLabel(body);
    m_instructionTitle = new QLabel(body);
    m_practiceTitle->setBuddy(m_practice);
    m_instructionTitle->setBuddy(m_instruction);
    auto* row5 = new QHBoxLayout();
    row5->addWidget(m_practiceTitle);
    row5->addWidget(m_practice);
    row5->addSpacing(kit::zoomedPixels(12, m_zoom));
    row5->addWidget(m_instructionTitle);
    row5->addWidget(m_instruction);
    row5->addStretch(1);
    grid->addLayout(row5, 4, 0, 1, 2);
}

// Redraws the whole form from the stored plan. It also runs after the form's own edits reach the
// database, so it must not disturb a field the user is still typing in.
void SeasonSetupForm::refresh()
{
    // One copy of the record serves the fields below, so they show the same state of the plan.
    const SeasonPlanRecord plan = m_model.plan();
    const SeasonSetup& setup = plan.setup;
    const std::vector<SeasonSetupFormModel::Card> infos = m_model.cards();
    // Only the subtitles are renewed. The double bound keeps the loop inside both lists should the
    // model's count differ from the cards built.
    for (size_t i = 0; i < infos.size() && i < m_cards.size(); ++i)
        m_cards[i]->setRecordSubtitle(infos[i].subtitle);
    // Rewriting a focused field's equal text would move its cursor.
    if (m_name->text() != plan.name) {
        const QSignalBlocker block(m_name);
        m_name->setText(plan.name);
    }
    m_team->refresh();
    {
        // Both pickers are blocked before either is set. Otherwise `setDate` would call
        // `setStartDay` or `setEndDay` and store the shown day as if the user had picked it.
        const QSignalBlocker a(m_start);
        const QSignalBlocker b(m_end);
        m_start->setDate(SeasonSetupFormModel::shownDay(setup.startDate));
        m_end->setDate(SeasonSetupFormModel::shownDay(setup.endDate));
    }
    {
        const QSignalBlocker block(m_level);
        // A level missing from the list gives index -1, which leaves the box without a choice.
        m_level->setCurrentIndex(m_level->findData(int(setup.level)));
    }
    // Remembered together with the title set below, for the click on the default button.
    m_drawnLevel = setup.level;
    const QString peak = QLocale().toString(setup.peakWeeklyYards);
    bool ok = false;
    // With 40000 stored and "40000" typed in a focused field, the number matches and the text
    // stays, although US English formats it as "40,000". Without the focus it is rewritten in that
    // form. A focused field that reads as another number, or as none, is replaced by the stored
    // value.
    const qint64 shown = QLocale().toLongLong(m_peak->text(), &ok);
    // While the user types, a text that reads as the stored value stays.
    if (!(m_peak->hasFocus() && ok && shown == setup.peakWeeklyYards) && m_peak->text() != peak) {
        const QSignalBlocker block(m_peak);
        m_peak->setText(peak);
    }
    m_levelDefault->setText(SeasonSetupFormModel::levelDefaultTitle(setup.level));
    m_days->refresh();
    {
        const QSignalBlocker a(m_practice);
        const QSignalBlocker b(m_instruction);
        // The clamp comes before the narrowing to `int`, which cannot hold a value such as
        // 5000000000; that one becomes 100000, and the spin box then applies its own range.
        m_practice->setValue(int(std::clamp<qint64>(setup.defaultPracticeMinutes, 0, 100000)));
        m_instruction->setValue(int(std::clamp<qint64>(setup.defaultInstructionalTimeMinutes, 0, 100000)));
    }
    // The titles take the stored minutes unclamped, so they can differ from the spin boxes when a
    // value lies outside the range.
    m_practiceTitle->setText(SeasonSetupFormModel::practiceStepperTitle(setup.defaultPracticeMinutes));
    m_instructionTitle->setText(SeasonSetupFormModel::instructionStepperTitle(setup.defaultInstructionalTimeMinutes));
    // The sections draw themselves and are refreshed in the same pass as the fields, so the cards
    // do not fall behind one another.
    m_meets->refresh();
    m_twoADays->refresh();
    m_daysOff->refresh();
    m_equipment->refresh();
    m_phaseBounds->refresh();
    m_pool->refresh();
}

} // namespace qvl
