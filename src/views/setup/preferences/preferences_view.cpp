#include "views/setup/preferences/preferences_view.h"

#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/ncaa_division.h"
#include "model/team_type_names.h"
#include "store/database_store.h"
#include "ui/course_picker_option.h"
#include "ui/data_window_settings_card.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/symbol_icon.h"
#include "ui/page_scroll_area.h"
#include "ui/select_all_fields.h"
#include "ui/zoom_environment.h"
#include "views/setup/favorite_filters_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvl {

namespace preferences_view {
namespace {

QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(parent->palette()));
    return label;
}

QLabel* text(const QString& words, double zoom, QWidget* parent)
{
    auto* label = new QLabel(localized(words), parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kit::font(kit::bodySize, zoom));
    return label;
}

// Shows `value` in a line edit unless the user is typing in it.
void showText(QLineEdit* field, const QString& value)
{
    if (field->hasFocus() || field->text() == value)
        return;
    const QSignalBlocker block(field);
    field->setText(value);
}

} // namespace
} // namespace preferences_view

PreferencesView::PreferencesView(DatabaseStore& store, DataWindowStore* dataWindow, QWidget* parent)
    : QWidget(parent), m_model(store), m_dataWindow(dataWindow)
{
    setObjectName(QStringLiteral("preferencesView"));
    m_model.setFolderPanelParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_model, &PreferencesPageModel::changed, this, &PreferencesView::showTab);
    connect(&store, &DatabaseStore::databaseChanged, this, &PreferencesView::refresh);
    connect(&store, &DatabaseStore::databaseSwitched, this, &PreferencesView::refresh);
    rebuild();
}

bool PreferencesView::event(QEvent* event)
{
    if (event->type() == ZoomEnvironment::changeEventType() && ZoomEnvironment::zoom(this) != m_zoom)
        m_rebuildLater.schedule();
    return QWidget::event(event);
}

void PreferencesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_rebuildLater.schedule();
}

FavoriteFiltersView* PreferencesView::favoriteFilters() const
{
    return qobject_cast<FavoriteFiltersView*>(m_content.data());
}

void PreferencesView::rebuild()
{
    m_zoom = ZoomEnvironment::zoom(this);
    delete m_body;
    m_content = nullptr;
    m_shownTab = -1;
    m_refreshers.clear();
    m_body = new QWidget(this);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* tabRow = new QHBoxLayout();
    const int padding = kit::zoomedPixels(8, m_zoom);
    tabRow->setContentsMargins(padding, padding, padding, padding);
    m_tabs = new QTabBar(m_body);
    m_tabs->setObjectName(QStringLiteral("preferencesTabs"));
    m_tabs->setFont(kit::font(kit::bodySize, m_zoom));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    for (const QString& title : PreferencesPageModel::tabTitles())
        m_tabs->addTab(localized(title));
    tabRow->addWidget(m_tabs);
    tabRow->addStretch(1);
    m_column->addLayout(tabRow);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_refreshing)
            m_model.setTab(tab);
    });
    layout()->addWidget(m_body);
    showTab();
}

void PreferencesView::showTab()
{
    const PreferencesPageModel::Tab tab = PreferencesPageModel::shownTab(m_model.tab());
    m_refreshing = true;
    if (m_tabs->currentIndex() != int(tab))
        m_tabs->setCurrentIndex(int(tab));
    m_refreshing = false;
    if (m_content && m_shownTab == int(tab))
        return;
    // A field still being edited ends its editing before it goes, so
    // anything that writes only then is not lost with the widget.
    if (QWidget* focused = QApplication::focusWidget(); focused && m_content && m_content->isAncestorOf(focused))
        focused->clearFocus();
    // Only the tab's own widgets go; the switch stays.
    while (m_column->count() > 1) {
        QLayoutItem* item = m_column->takeAt(1);
        delete item->widget();
        delete item;
    }
    m_refreshers.clear();
    m_shownTab = int(tab);
    if (tab == PreferencesPageModel::favoriteFilters) {
        m_column->addWidget(kit::divider(Qt::Horizontal, m_body));
        m_content = new FavoriteFiltersView(m_model.store(), m_body);
        m_column->addWidget(m_content, 1);
        return;
    }
    auto* scroll = new PageScrollArea(m_body);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* column = new QWidget(scroll);
    auto* stack = new QVBoxLayout(column);
    const int padding = kit::zoomedPixels(16, m_zoom);
    stack->setContentsMargins(padding, 0, padding, padding);
    stack->setSpacing(kit::zoomedPixels(14, m_zoom));
    switch (tab) {
    case PreferencesPageModel::reports: stack->addWidget(makeReportsTab(column)); break;
    case PreferencesPageModel::conversion: stack->addWidget(makeConversionTab(column)); break;
    case PreferencesPageModel::customFields: stack->addWidget(makeCustomFieldsTab(column)); break;
    case PreferencesPageModel::training: stack->addWidget(makeTrainingTab(column)); break;
    case PreferencesPageModel::ageUp: stack->addWidget(makeAgeUpTab(column)); break;
    case PreferencesPageModel::defaults: stack->addWidget(makeDefaultsTab(column)); break;
    case PreferencesPageModel::meetsAndDiving: stack->addWidget(makeMeetsAndDivingTab(column)); break;
    case PreferencesPageModel::foldersAndFees: stack->addWidget(makeFoldersAndFeesTab(column)); break;
    case PreferencesPageModel::general: stack->addWidget(makeGeneralTab(column)); break;
    default: break;
    }
    stack->addStretch(1);
    scroll->setContent(column);
    m_content = scroll;
    m_column->addWidget(scroll, 1);
    refresh();
}

void PreferencesView::refresh()
{
    for (const std::function<void()>& show : m_refreshers)
        show();
}

QWidget* PreferencesView::makeReportsTab(QWidget* parent)
{
    auto* card = new FormCard(QStringLiteral("Report headers"),
                              QStringLiteral("Two header lines printed at the top of every report"), parent);
    card->setZoom(m_zoom);
    auto* header1 = new QLineEdit(card);
    header1->setObjectName(QStringLiteral("reportHeader1Field"));
    header1->setPlaceholderText(localized(QStringLiteral("Header line 1 (team or program name)")));
    auto* header2 = new QLineEdit(card);
    header2->setObjectName(QStringLiteral("reportHeader2Field"));
    header2->setPlaceholderText(localized(QStringLiteral("Header line 2")));
    auto* statement = new QPlainTextEdit(card);
    statement->setObjectName(QStringLiteral("officialStatementField"));
    statement->setMinimumHeight(kit::zoomedPixels(70, m_zoom));
    for (QWidget* field : std::initializer_list<QWidget*>{header1, header2, statement})
        field->setFont(kit::font(kit::bodySize, m_zoom));
    card->contentLayout()->addWidget(header1);
    card->contentLayout()->addWidget(header2);
    card->contentLayout()->addWidget(
        preferences_view::caption(QStringLiteral("Official statement (printed under meet entry reports)"), m_zoom, card));
    card->contentLayout()->addWidget(statement);
    connect(header1, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setReportHeader1(text); });
    connect(header2, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setReportHeader2(text); });
    connect(statement, &QPlainTextEdit::textChanged, this, [this, statement] {
        if (!m_refreshing)
            m_model.setOfficialStatement(statement->toPlainText());
    });
    m_refreshers.append([this, header1, header2, statement] {
        preferences_view::showText(header1, m_model.preferences().reportHeader1);
        preferences_view::showText(header2, m_model.preferences().reportHeader2);
        if (!statement->hasFocus() && statement->toPlainText() != m_model.preferences().officialStatement) {
            m_refreshing = true;
            statement->setPlainText(m_model.preferences().officialStatement);
            m_refreshing = false;
        }
    });
    return card;
}

QWidget* PreferencesView::makeCustomFieldsTab(QWidget* parent)
{
    auto* card = new FormCard(QStringLiteral("Custom athlete field names"),
                              QStringLiteral("Eight free-form fields in the Custom fields card of the athlete editor"), parent);
    card->setZoom(m_zoom);
    for (int position = 0; position < PreferencesPageModel::customFieldCount; ++position) {
        auto* field = new QLineEdit(card);
        field->setObjectName(QStringLiteral("customFieldName%1").arg(position + 1));
        field->setPlaceholderText(localized(PreferencesPageModel::customFieldPlaceholder(position)));
        field->setFont(kit::font(kit::bodySize, m_zoom));
        card->contentLayout()->addWidget(field);
        connect(field, &QLineEdit::textEdited, this,
                [this, position](const QString& text) { m_model.setCustomFieldName(position, text); });
        m_refreshers.append(
            [this, field, position] { preferences_view::showText(field, m_model.customFieldName(position)); });
    }
    return card;
}

QWidget* PreferencesView::makeConversionTab(QWidget* parent)
{
    using preferences_view::text;
    auto* holder = new QWidget(parent);
    auto* cards = new QVBoxLayout(holder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kit::zoomedPixels(14, m_zoom));

    auto* setCard = new FormCard(QStringLiteral("Course conversion set"),
                                 QStringLiteral("Used whenever a time from one course is shown, ranked or entered in "
                                                "another course"),
                                 holder);
    setCard->setZoom(m_zoom);
    auto* pickerRow = new QHBoxLayout();
    auto* picker = new QComboBox(setCard);
    picker->setObjectName(QStringLiteral("conversionSetPicker"));
    picker->setFont(kit::font(kit::bodySize, m_zoom));
    for (ConversionSet set : PreferencesPageModel::conversionSets())
        picker->addItem(localized(conversionSetName(set)), int(set));
    QLabel* pickerLabel = text(QStringLiteral("Conversion"), m_zoom, setCard);
    pickerLabel->setBuddy(picker);
    pickerRow->addWidget(pickerLabel);
    pickerRow->addWidget(picker);
    pickerRow->addStretch(1);
    setCard->contentLayout()->addLayout(pickerRow);
    setCard->contentLayout()->addWidget(
        preferences_view::caption(PreferencesPageModel::conversionCaption(), m_zoom, setCard));
    connect(picker, &QComboBox::activated, this,
            [this, picker] { m_model.setConversionSet(ConversionSet(picker->currentData().toInt())); });
    m_refreshers.append([this, picker] {
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(picker->findData(int(m_model.conversionSet())));
    });
    cards->addWidget(setCard);

    auto* parameters = new FormCard(QStringLiteral("Age-group conversion parameters"), QString(), holder);
    parameters->setZoom(m_zoom);
    const auto numberField = [this, parameters](double AgeGroupConversion::*field, double width, const char* name) {
        auto* edit = new SelectAllDoubleField(QString(), std::nullopt, parameters);
        edit->setObjectName(QLatin1String(name));
        edit->setFixedWidth(kit::zoomedPixels(width, m_zoom));
        edit->setFont(kit::font(kit::bodySize, m_zoom));
        // Each keystroke that leaves a number stores it: a tab switch or a
        // page change deletes the field before it could report the end of
        // editing.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& typed) {
            (void)m_model.setAgeGroupParameterText(field, typed, QLocale());
        });
        connect(edit, &SelectAllDoubleField::valueEdited, this,
                [this, field](double value) { m_model.setAgeGroupParameter(field, value); });
        m_refreshers.append([this, edit, field] {
            if (!edit->hasFocus())
                edit->setValue(m_model.preferences().ageGroupConversion.*field);
        });
        return edit;
    };
    const auto row = [parameters]() {
        auto* line = new QHBoxLayout();
        parameters->contentLayout()->addLayout(line);
        return line;
    };
    QHBoxLayout* yards = row();
    yards->addWidget(text(QStringLiteral("Yards ↔ SC meters factor"), m_zoom, parameters));
    yards->addWidget(numberField(&AgeGroupConversion::yardsToSCM, 80, "yardsToSCMField"));
    yards->addStretch(1);
    auto* turns = new QCheckBox(localized(QStringLiteral("SC meters ↔ LC meters using turn values (else straight factor)")),
                                parameters);
    turns->setObjectName(QStringLiteral("useTurnValuesSwitch"));
    turns->setFont(kit::font(kit::bodySize, m_zoom));
    parameters->contentLayout()->addWidget(turns);
    connect(turns, &QCheckBox::toggled, this, [this](bool on) { m_model.setUseTurnValues(on); });
    m_refreshers.append([this, turns] {
        const QSignalBlocker block(turns);
        turns->setChecked(m_model.preferences().ageGroupConversion.useTurnValues);
    });
    QHBoxLayout* turnRow = row();
    turnRow->addWidget(text(QStringLiteral("Turn values (sec/turn):"), m_zoom, parameters));
    const std::tuple<const char*, double AgeGroupConversion::*, const char*> turnFields[] = {
        {"Free", &AgeGroupConversion::turnFree, "turnFreeField"},
        {"Back", &AgeGroupConversion::turnBack, "turnBackField"},
        {"Breast", &AgeGroupConversion::turnBreast, "turnBreastField"},
        {"Fly", &AgeGroupConversion::turnFly, "turnFlyField"},
        {"IM", &AgeGroupConversion::turnIM, "turnIMField"},
    };
    for (const auto& [label, field, name] : turnFields) {
        turnRow->addWidget(text(QString::fromLatin1(label), m_zoom, parameters));
        turnRow->addWidget(numberField(field, 50, name));
    }
    turnRow->addStretch(1);
    QHBoxLayout* straight = row();
    straight->addWidget(text(QStringLiteral("Straight SCM→LCM factor"), m_zoom, parameters));
    straight->addWidget(numberField(&AgeGroupConversion::straightFactor, 60, "straightFactorField"));
    straight->addStretch(1);
    QHBoxLayout* distance = row();
    distance->addWidget(text(QStringLiteral("Long-distance factors: 500y↔400m"), m_zoom, parameters));
    distance->addWidget(numberField(&AgeGroupConversion::ld500to400, 60, "ld500to400Field"));
    distance->addWidget(text(QStringLiteral("1000y↔800m"), m_zoom, parameters));
    distance->addWidget(numberField(&AgeGroupConversion::ld1000to800, 60, "ld1000to800Field"));
    distance->addWidget(text(QStringLiteral("1650y↔1500m"), m_zoom, parameters));
    distance->addWidget(numberField(&AgeGroupConversion::ld1650to1500, 60, "ld1650to1500Field"));
    distance->addStretch(1);
    cards->addWidget(parameters);
    return holder;
}

QWidget* PreferencesView::makeTrainingTab(QWidget* parent)
{
    using preferences_view::text;
    auto* holder = new QWidget(parent);
    auto* cards = new QVBoxLayout(holder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kit::zoomedPixels(14, m_zoom));
    const QFont body = kit::font(kit::bodySize, m_zoom);
    const auto pickerRow = [&](FormCard* card, const QString& title, const QString& name) {
        auto* row = new QHBoxLayout();
        auto* picker = new QComboBox(card);
        picker->setObjectName(name);
        picker->setFont(body);
        QLabel* label = text(title, m_zoom, card);
        label->setBuddy(picker);
        row->addWidget(label);
        row->addWidget(picker);
        row->addStretch(1);
        card->contentLayout()->addLayout(row);
        return picker;
    };
    const auto switchRow = [&](FormCard* card, const QString& title, const QString& name) {
        auto* box = new QCheckBox(localized(title), card);
        box->setObjectName(name);
        box->setFont(body);
        card->contentLayout()->addWidget(box);
        return box;
    };

    auto* attendance = new FormCard(QStringLiteral("Attendance"), QString(), holder);
    attendance->setZoom(m_zoom);
    QComboBox* session = pickerRow(attendance, QStringLiteral("Default session for a new day"),
                                   QStringLiteral("attendanceSessionPicker"));
    session->addItem(localized(QStringLiteral("AM")), int(AttendanceSession::am));
    session->addItem(localized(QStringLiteral("PM")), int(AttendanceSession::pm));
    QCheckBox* present = switchRow(attendance, QStringLiteral("New sessions mark every athlete present (P)"),
                                   QStringLiteral("markAllPresentSwitch"));
    attendance->contentLayout()->addWidget(preferences_view::caption(
        QStringLiteral("Attendance codes and their point weights are edited under Roster ▸ Attendance ▸ Codes."),
        m_zoom, attendance));
    cards->addWidget(attendance);
    connect(session, &QComboBox::activated, this, [this, session] {
        m_model.setAttendanceDefaultSession(AttendanceSession(session->currentData().toInt()));
    });
    connect(present, &QCheckBox::toggled, this, [this](bool on) { m_model.setAttendanceMarkAllPresent(on); });

    auto* practice = new FormCard(QStringLiteral("Davavavo Duzeved"), QString(), holder);
    practice->setZoom(m_zoom);
    QComboBox* level = pickerRow(practice, QStringLiteral("Training level"), QStringLiteral("trainingLevelPicker"));
    for (const QString& option : PreferencesPageModel::trainingLevels())
        level->addItem(option, option);
    auto* lengthRow = new QHBoxLayout();
    auto* length = new QLabel(practice);
    length->setObjectName(QStringLiteral("practiceLengthLabel"));
    length->setTextFormat(Qt::PlainText);
    length->setFont(body);
    auto* down = new QToolButton(practice);
    down->setObjectName(QStringLiteral("practiceLengthDown"));
    down->setArrowType(Qt::DownArrow);
    down->setAccessibleName(localized(QStringLiteral("Shorter")));
    auto* up = new QToolButton(practice);
    up->setObjectName(QStringLiteral("practiceLengthUp"));
    up->setArrowType(Qt::UpArrow);
    up->setAccessibleName(localized(QStringLiteral("Longer")));
    lengthRow->addWidget(length);
    lengthRow->addWidget(down);
    lengthRow->addWidget(up);
    lengthRow->addStretch(1);
    practice->contentLayout()->addLayout(lengthRow);
    QComboBox* course = pickerRow(practice, QStringLiteral("Practice course"), QStringLiteral("practiceCoursePicker"));
    for (const Course c : {Course::scy, Course::scm, Course::lcm}) {
        const CoursePickerOption option = coursePickerOption(c);
        course->addItem(option.label, int(option.course));
    }
    cards->addWidget(practice);
    connect(level, &QComboBox::activated, this,
            [this, level] { m_model.setPracticeTrainingLevel(level->currentData().toString()); });
    connect(down, &QToolButton::clicked, this, [this] { m_model.stepPracticeMinutes(-1); });
    connect(up, &QToolButton::clicked, this, [this] { m_model.stepPracticeMinutes(1); });
    connect(course, &QComboBox::activated, this,
            [this, course] { m_model.setPracticeCourse(Course(course->currentData().toInt())); });

    auto* stopwatch = new FormCard(QStringLiteral("Stopwatch"), QString(), holder);
    stopwatch->setZoom(m_zoom);
    QCheckBox* keep = switchRow(stopwatch, QStringLiteral("Keep timed swims until they are attached to a result"),
                                QStringLiteral("keepSwimsSwitch"));
    cards->addWidget(stopwatch);
    connect(keep, &QCheckBox::toggled, this, [this](bool on) { m_model.setStopwatchKeepSwims(on); });

    m_refreshers.append([this, session, present, level, length, down, up, course, keep] {
        const auto choose = [](QComboBox* picker, const QVariant& value) {
            const QSignalBlocker block(picker);
            // A stored value none of the options holds leaves no option chosen.
            picker->setCurrentIndex(picker->findData(value));
        };
        choose(session, int(m_model.attendanceDefaultSession()));
        choose(level, m_model.practiceTrainingLevel());
        choose(course, int(m_model.practiceCourse()));
        const QSignalBlocker presentBlock(present);
        present->setChecked(m_model.attendanceMarkAllPresent());
        const QSignalBlocker keepBlock(keep);
        keep->setChecked(m_model.stopwatchKeepSwims());
        length->setText(localized(m_model.practiceLengthLabel()));
        const qint64 minutes = m_model.practiceDefaultMinutes();
        down->setEnabled(minutes > PreferencesPageModel::minimumPracticeMinutes);
        up->setEnabled(minutes < PreferencesPageModel::maximumPracticeMinutes);
    });
    return holder;
}

QWidget* PreferencesView::makeAgeUpTab(QWidget* parent)
{
    using preferences_view::text;
    auto* holder = new QWidget(parent);
    auto* cards = new QVBoxLayout(holder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kit::zoomedPixels(14, m_zoom));
    const QFont body = kit::font(kit::bodySize, m_zoom);

    auto* system = new FormCard(QStringLiteral("System age-up date"),
                                QStringLiteral("Athlete ages shown in browsers are computed as of this date"), holder);
    system->setZoom(m_zoom);
    auto* automatic =
        new QCheckBox(localized(QStringLiteral("Automatically age up to today's date when the database opens")), system);
    automatic->setObjectName(QStringLiteral("autoAgeUpSwitch"));
    automatic->setFont(body);
    system->contentLayout()->addWidget(automatic);
    auto* dateRow = new QHBoxLayout();
    auto* date = new QDateEdit(system);
    date->setObjectName(QStringLiteral("systemAgeUpDatePicker"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(screenDateFormat());
    date->setFont(body);
    QLabel* dateLabel = text(QStringLiteral("Age-up date"), m_zoom, system);
    dateLabel->setBuddy(date);
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(date);
    dateRow->addStretch(1);
    system->contentLayout()->addLayout(dateRow);
    auto* ageUp = new QPushButton(localized(QStringLiteral("Age up all athletes now")), system);
    ageUp->setObjectName(QStringLiteral("ageUpAllButton"));
    ageUp->setFont(body);
    system->contentLayout()->addWidget(ageUp, 0, Qt::AlignLeft);
    cards->addWidget(system);
    connect(automatic, &QCheckBox::toggled, this, [this](bool on) { m_model.setAutoAgeUpToToday(on); });
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // The day chosen, at the time of day the stored date carries.
        const QDateTime stored = m_model.preferences().systemAgeUpDate.toLocalTime();
        m_model.setSystemAgeUpDate(QDateTime(day, stored.isValid() ? stored.time() : QTime(12, 0)));
    });
    connect(ageUp, &QPushButton::clicked, this, [this] { m_model.ageUpAllAthletesNow(); });

    auto* meet = new FormCard(QStringLiteral("Meet age-up default"),
                              QStringLiteral("Used when a new meet is created; each meet can override it"), holder);
    meet->setZoom(m_zoom);
    auto* modeRow = new QHBoxLayout();
    auto* mode = new QComboBox(meet);
    mode->setObjectName(QStringLiteral("meetAgeUpModePicker"));
    mode->setFont(body);
    for (const auto& [value, title] : PreferencesPageModel::meetAgeUpModes())
        mode->addItem(localized(title), int(value));
    QLabel* modeLabel = text(QStringLiteral("Compute meet age as of"), m_zoom, meet);
    modeLabel->setBuddy(mode);
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(mode);
    modeRow->addStretch(1);
    meet->contentLayout()->addLayout(modeRow);
    auto* specific = new OptionalDatePicker(localized(QStringLiteral("Specific date")), meet);
    specific->setObjectName(QStringLiteral("meetAgeUpDatePicker"));
    meet->contentLayout()->addWidget(specific);
    cards->addWidget(meet);
    connect(mode, &QComboBox::activated, this,
            [this, mode] { m_model.setMeetAgeUpMode(AgeUpMode(mode->currentData().toInt())); });
    connect(specific, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& day) { m_model.setMeetAgeUpDate(day); });

    m_refreshers.append([this, automatic, date, mode, specific] {
        const Preferences& p = m_model.preferences();
        const QSignalBlocker automaticBlock(automatic);
        automatic->setChecked(p.autoAgeUpToToday);
        const QDate day = p.systemAgeUpDate.toLocalTime().date();
        if (!date->hasFocus() && date->date() != day) {
            const QSignalBlocker dateBlock(date);
            date->setDate(day);
        }
        const QSignalBlocker modeBlock(mode);
        mode->setCurrentIndex(mode->findData(int(p.meetAgeUpMode)));
        specific->setVisible(m_model.showsMeetAgeUpDate());
        const QSignalBlocker specificBlock(specific);
        specific->setDate(p.meetAgeUpDate);
    });
    return holder;
}

QWidget* PreferencesView::makeDefaultsTab(QWidget* parent)
{
    auto* card = new FormCard(QStringLiteral("Defaults for new teams, athletes and meets"), QString(), parent);
    card->setZoom(m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);
    auto* form = new QFormLayout();
    card->contentLayout()->addLayout(form);
    const auto picker = [&](const QString& label, const QString& name) {
        auto* box = new QComboBox(card);
        box->setObjectName(name);
        box->setFont(body);
        form->addRow(preferences_view::text(label, m_zoom, card), box);
        return box;
    };
    QComboBox* teamType = picker(QStringLiteral("Team type"), QStringLiteral("defaultTeamTypePicker"));
    for (TeamType type : PreferencesPageModel::teamTypes())
        teamType->addItem(localized(teamTypeDisplayName(type)), int(type));
    QComboBox* registration = picker(QStringLiteral("Registration"), QStringLiteral("defaultRegistrationPicker"));
    for (RegistrationType type : PreferencesPageModel::registrationTypes())
        registration->addItem(localized(registrationTypeDisplayName(type)), int(type));
    QComboBox* lsc = picker(QStringLiteral("LSC"), QStringLiteral("defaultLSCPicker"));
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::lscChoices())
        lsc->addItem(choice.value.isEmpty() ? localized(choice.text) : choice.text, choice.value);
    QComboBox* state = picker(QStringLiteral("State"), QStringLiteral("defaultStatePicker"));
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::stateChoices())
        state->addItem(choice.text, choice.value);
    const auto field = [&](const QString& label, const QString& name) {
        auto* edit = new QLineEdit(card);
        edit->setObjectName(name);
        edit->setFont(body);
        form->addRow(preferences_view::text(label, m_zoom, card), edit);
        return edit;
    };
    QLineEdit* country = field(QStringLiteral("Country"), QStringLiteral("defaultCountryField"));
    QLineEdit* city = field(QStringLiteral("City"), QStringLiteral("defaultCityField"));
    QLineEdit* zip = field(QStringLiteral("Zip"), QStringLiteral("defaultZipField"));
    auto* lanesRow = new QHBoxLayout();
    auto* lanes = new QLabel(card);
    lanes->setObjectName(QStringLiteral("defaultLanesLabel"));
    lanes->setTextFormat(Qt::PlainText);
    lanes->setFont(body);
    auto* fewer = new QToolButton(card);
    fewer->setObjectName(QStringLiteral("defaultLanesDown"));
    fewer->setArrowType(Qt::DownArrow);
    fewer->setAccessibleName(localized(QStringLiteral("Fewer lanes")));
    auto* more = new QToolButton(card);
    more->setObjectName(QStringLiteral("defaultLanesUp"));
    more->setArrowType(Qt::UpArrow);
    more->setAccessibleName(localized(QStringLiteral("More lanes")));
    lanesRow->addWidget(lanes);
    lanesRow->addWidget(fewer);
    lanesRow->addWidget(more);
    lanesRow->addStretch(1);
    card->contentLayout()->addLayout(lanesRow);

    connect(teamType, &QComboBox::activated, this, [this, teamType] {
        const TeamType value = TeamType(teamType->currentData().toInt());
        m_model.writePreferences([&](Preferences& p) { p.defaultTeamType = value; });
    });
    connect(registration, &QComboBox::activated, this, [this, registration] {
        const RegistrationType value = RegistrationType(registration->currentData().toInt());
        m_model.writePreferences([&](Preferences& p) { p.defaultRegistration = value; });
    });
    connect(lsc, &QComboBox::activated, this, [this, lsc] {
        const QString value = lsc->currentData().toString();
        m_model.writePreferences([&](Preferences& p) { p.defaultLSC = value; });
    });
    connect(state, &QComboBox::activated, this, [this, state] {
        const QString value = state->currentData().toString();
        m_model.writePreferences([&](Preferences& p) { p.defaultState = value; });
    });
    connect(country, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_model.writePreferences([&](Preferences& p) { p.defaultCountry = text; });
    });
    connect(city, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.writePreferences([&](Preferences& p) { p.defaultCity = text; }); });
    connect(zip, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_model.writePreferences([&](Preferences& p) { p.defaultZip = text; }); });
    connect(fewer, &QToolButton::clicked, this, [this] { m_model.stepDefaultLanes(-1); });
    connect(more, &QToolButton::clicked, this, [this] { m_model.stepDefaultLanes(1); });

    m_refreshers.append([this, teamType, registration, lsc, state, country, city, zip, lanes, fewer, more] {
        const Preferences& p = m_model.preferences();
        const auto choose = [](QComboBox* box, const QVariant& value) {
            const QSignalBlocker block(box);
            // A stored code that is not in the list leaves no option chosen
            // and stays stored.
            box->setCurrentIndex(box->findData(value));
        };
        choose(teamType, int(p.defaultTeamType));
        choose(registration, int(p.defaultRegistration));
        choose(lsc, p.defaultLSC);
        choose(state, p.defaultState);
        preferences_view::showText(country, p.defaultCountry);
        preferences_view::showText(city, p.defaultCity);
        preferences_view::showText(zip, p.defaultZip);
        lanes->setText(m_model.defaultLanesLabel());
        fewer->setEnabled(p.defaultLanes > PreferencesPageModel::minimumLanes);
        more->setEnabled(p.defaultLanes < PreferencesPageModel::maximumLanes);
    });
    return card;
}

QWidget* PreferencesView::makeMeetsAndDivingTab(QWidget* parent)
{
    using preferences_view::caption;
    using preferences_view::text;
    auto* holder = new QWidget(parent);
    auto* cards = new QVBoxLayout(holder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kit::zoomedPixels(14, m_zoom));
    const QFont body = kit::font(kit::bodySize, m_zoom);
    const auto card = [&](const QString& title, const QString& subtitle) {
        auto* made = new FormCard(title, subtitle, holder);
        made->setZoom(m_zoom);
        cards->addWidget(made);
        return made;
    };
    const auto pickerRow = [&](FormCard* in, const QString& title, const QString& name) {
        auto* row = new QHBoxLayout();
        auto* picker = new QComboBox(in);
        picker->setObjectName(name);
        picker->setFont(body);
        QLabel* label = text(title, m_zoom, in);
        label->setBuddy(picker);
        row->addWidget(label);
        row->addWidget(picker, 1);
        in->contentLayout()->addLayout(row);
        return picker;
    };
    const auto choose = [](QComboBox* picker, const QVariant& value) {
        const QSignalBlocker block(picker);
        // A stored value none of the options holds leaves no option chosen.
        picker->setCurrentIndex(picker->findData(value));
    };

    FormCard* systems = card(QStringLiteral("Age-group system for new meets"),
                             QStringLiteral("Each meet can change its system on the meet's Age Groups tab"));
    QComboBox* system = pickerRow(systems, QStringLiteral("System"), QStringLiteral("ageGroupSystemPicker"));
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::ageGroupSystemChoices())
        system->addItem(choice.text, choice.value);
    QLabel* summary = caption(QString(), m_zoom, systems);
    QLabel* rule = caption(QString(), m_zoom, systems);
    systems->contentLayout()->addWidget(summary);
    systems->contentLayout()->addWidget(rule);
    connect(system, &QComboBox::activated, this,
            [this, system] { m_model.setDefaultAgeGroupSystemID(system->currentData().toString()); });

    FormCard* scoring = card(QStringLiteral("Scoring for new meets"),
                             QStringLiteral("Applied when a meet is created from a template or by hand; change it on "
                                            "the meet's Scoring tab"));
    QComboBox* format = pickerRow(scoring, QStringLiteral("Scoring format"), QStringLiteral("scoringFormatPicker"));
    for (const auto& [value, label] : PreferencesPageModel::scoringChoices())
        format->addItem(value ? label : localized(label), value ? QVariant(int(*value)) : QVariant());
    connect(format, &QComboBox::activated, this, [this, format] {
        const QVariant data = format->currentData();
        m_model.setDefaultScoringFormat(data.isValid() ? std::optional<ScoringFormat>(ScoringFormat(data.toInt()))
                                                       : std::nullopt);
    });

    FormCard* ncaa = card(QStringLiteral("NCAA standards"),
                          QStringLiteral("The division Performance ▸ NCAA Standards opens on (saved with this database)"));
    QComboBox* division = pickerRow(ncaa, QStringLiteral("Default division"), QStringLiteral("ncaaDivisionPicker"));
    for (NCAADivision value : {NCAADivision::d1, NCAADivision::d2, NCAADivision::d3})
        division->addItem(localized(ncaaDivisionTitle(value)), int(value));
    connect(division, &QComboBox::activated, this,
            [this, division] { m_model.setNCAADivision(NCAADivision(division->currentData().toInt())); });

    FormCard* diving = card(QStringLiteral("Diving"), QStringLiteral("Which degree-of-difficulty column dive sheets use"));
    QComboBox* dd = pickerRow(diving, QStringLiteral("DD table"), QStringLiteral("ddColumnPicker"));
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::ddColumnChoices())
        dd->addItem(localized(choice.text), choice.value);
    connect(dd, &QComboBox::activated, this, [this, dd] { m_model.setDDColumn(dd->currentData().toString()); });

    FormCard* exchange = card(QStringLiteral("Exchange with Harnel (iPhone / iPad)"), QString());
    QComboBox* exchangeFormat =
        pickerRow(exchange, QStringLiteral("Default exchange file format"), QStringLiteral("exchangeFormatPicker"));
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::exchangeFormatChoices())
        exchangeFormat->addItem(localized(choice.text), choice.value);
    connect(exchangeFormat, &QComboBox::activated, this,
            [this, exchangeFormat] { m_model.setExchangeFormat(exchangeFormat->currentData().toString()); });
    auto* folderRow = new QHBoxLayout();
    QLabel* folderLabel = text(QStringLiteral("Exchange folder"), m_zoom, exchange);
    folderLabel->setFixedWidth(kit::zoomedPixels(110, m_zoom));
    auto* folder = new QLineEdit(exchange);
    folder->setObjectName(QStringLiteral("exchangeFolderField"));
    folder->setPlaceholderText(localized(QStringLiteral("Default")));
    folder->setFont(body);
    folderLabel->setBuddy(folder);
    auto* chooseFolder = new QPushButton(localized(QStringLiteral("Choose…")), exchange);
    chooseFolder->setObjectName(QStringLiteral("chooseExchangeFolderButton"));
    chooseFolder->setFont(body);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(chooseFolder);
    exchange->contentLayout()->addLayout(folderRow);
    exchange->contentLayout()->addWidget(caption(PreferencesPageModel::exchangeCaption(), m_zoom, exchange));
    connect(folder, &QLineEdit::textEdited, this, [this](const QString& path) { m_model.setExchangeFolder(path); });
    connect(chooseFolder, &QPushButton::clicked, this, [this] { m_model.chooseExchangeFolder(); });

    m_refreshers.append([this, choose, system, summary, rule, format, division, dd, exchangeFormat, folder] {
        const Preferences& p = m_model.preferences();
        choose(system, m_model.shownAgeGroupSystemID());
        summary->setText(m_model.ageGroupSystemSummary());
        rule->setText(m_model.ageGroupSystemRuleCaption());
        choose(format, p.defaultScoringFormat ? QVariant(int(*p.defaultScoringFormat)) : QVariant());
        choose(division, int(m_model.ncaaDivision()));
        choose(dd, m_model.shownDDColumn());
        choose(exchangeFormat, m_model.shownExchangeFormat());
        preferences_view::showText(folder, m_model.exchangeFolder());
    });
    return holder;
}

QWidget* PreferencesView::makeFoldersAndFeesTab(QWidget* parent)
{
    using preferences_view::text;
    auto* holder = new QWidget(parent);
    auto* cards = new QVBoxLayout(holder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kit::zoomedPixels(14, m_zoom));
    const QFont body = kit::font(kit::bodySize, m_zoom);

    // A blank folder does not mean no panel: backups go to their default
    // folder, and a panel opens where the last file of its kind was.
    auto* folders = new FormCard(QStringLiteral("Folders"),
                                 QStringLiteral("Where backups are written and the save and open panels start. Blank: "
                                                "backups go to Quorvel Backups in Documents, and each panel starts "
                                                "where the last file of its kind was"),
                                 holder);
    folders->setZoom(m_zoom);
    const std::pair<const char*, QString Preferences::*> rows[] = {
        {"Backups", &Preferences::backupDirectory},
        {"Exports", &Preferences::exportDirectory},
        {"Imports", &Preferences::importDirectory},
        {"Report exports", &Preferences::reportExportDirectory},
    };
    for (const auto& [title, field] : rows) {
        const QString label = QString::fromLatin1(title);
        auto* row = new QHBoxLayout();
        QLabel* caption = text(label, m_zoom, folders);
        caption->setFixedWidth(kit::zoomedPixels(110, m_zoom));
        auto* path = new QLineEdit(folders);
        path->setObjectName(QStringLiteral("folder ") + label);
        path->setPlaceholderText(localized(QStringLiteral("Default")));
        path->setFont(body);
        caption->setBuddy(path);
        auto* choose = new QPushButton(localized(QStringLiteral("Choose…")), folders);
        choose->setFont(body);
        row->addWidget(caption);
        row->addWidget(path, 1);
        row->addWidget(choose);
        folders->contentLayout()->addLayout(row);
        QString Preferences::*bound = field;
        connect(path, &QLineEdit::textEdited, this, [this, bound](const QString& typed) { m_model.setFolder(bound, typed); });
        connect(choose, &QPushButton::clicked, this,
                [this, bound, label] { m_model.chooseFolder(bound, localized(label)); });
        m_refreshers.append([this, path, bound] { preferences_view::showText(path, m_model.preferences().*bound); });
    }
    cards->addWidget(folders);

    auto* fees = new FormCard(QStringLiteral("LSC registration fees"), QString(), holder);
    fees->setZoom(m_zoom);
    auto* feeRow = new QHBoxLayout();
    const auto feeField = [&](const QString& label, double Preferences::*field, const QString& name) {
        QLabel* caption = text(label, m_zoom, fees);
        auto* edit = new QLineEdit(fees);
        edit->setObjectName(name);
        edit->setFont(body);
        edit->setFixedWidth(kit::zoomedPixels(100, m_zoom));
        caption->setBuddy(edit);
        feeRow->addWidget(caption);
        feeRow->addWidget(edit);
        // Every keystroke that leaves an amount stores it (a tab switch
        // deletes the field without it reporting the end of editing); when
        // editing ends the field shows the stored fee in the currency layout,
        // so text that is no amount shows the fee again.
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& typed) { (void)m_model.setFeeText(field, typed, QLocale()); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
            edit->setText(PreferencesPageModel::currencyText(m_model.preferences().*field, QLocale()));
        });
        m_refreshers.append([this, edit, field] {
            if (!edit->hasFocus())
                edit->setText(PreferencesPageModel::currencyText(m_model.preferences().*field, QLocale()));
        });
    };
    feeField(QStringLiteral("Registration fee"), &Preferences::lscRegistrationFee, QStringLiteral("registrationFeeField"));
    feeField(QStringLiteral("Seasonal fee"), &Preferences::lscSeasonalFee, QStringLiteral("seasonalFeeField"));
    feeRow->addStretch(1);
    fees->contentLayout()->addLayout(feeRow);
    // No page prints registration texts, so who checks are payable to and
    // where registrations go are not offered here; values a database already
    // holds stay in it untouched.
    cards->addWidget(fees);
    return holder;
}

QWidget* PreferencesView::makeGeneralTab(QWidget* parent)
{
    using preferences_view::text;
    auto* holder = new QWidget(parent);
    auto* cards = new QVBoxLayout(holder);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(kit::zoomedPixels(14, m_zoom));
    const QFont body = kit::font(kit::bodySize, m_zoom);

    auto* database = new FormCard(QStringLiteral("Database"), QString(), holder);
    database->setZoom(m_zoom);
    auto* nameRow = new QHBoxLayout();
    auto* name = new QLineEdit(database);
    name->setObjectName(QStringLiteral("databaseNameField"));
    name->setFont(body);
    QLabel* nameLabel = text(QStringLiteral("Database name (shown on reports)"), m_zoom, database);
    nameLabel->setBuddy(name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name, 1);
    database->contentLayout()->addLayout(nameRow);
    cards->addWidget(database);
    connect(name, &QLineEdit::textEdited, this, [this](const QString& typed) { m_model.setDatabaseName(typed); });
    m_refreshers.append([this, name] { preferences_view::showText(name, m_model.store().db().name); });

    if (m_dataWindow) {
        auto* window = new DataWindowSettingsCard(m_dataWindow, &m_model.store(), holder);
        window->setZoom(m_zoom);
        cards->addWidget(window);
    }

    auto* display = new FormCard(QStringLiteral("Display"),
                                 QStringLiteral("How genders, courses and names are shown throughout the app and on "
                                                "reports"),
                                 holder);
    display->setZoom(m_zoom);
    auto* form = new QFormLayout();
    display->contentLayout()->addLayout(form);
    const auto picker = [&](const QString& label, const QString& objectName) {
        auto* box = new QComboBox(display);
        box->setObjectName(objectName);
        box->setFont(body);
        form->addRow(text(label, m_zoom, display), box);
        return box;
    };
    QComboBox* gender = picker(QStringLiteral("Gender designation"), QStringLiteral("genderDesignationPicker"));
    for (const auto& option : EnumTraits<GenderDesignation>::cases)
        gender->addItem(QString::fromUtf8(option.raw.data(), qsizetype(option.raw.size())), int(option.value));
    QComboBox* open = picker(QStringLiteral("Open age group word"), QStringLiteral("openDesignationPicker"));
    open->addItem(localized(QStringLiteral("Open")), int(OpenDesignation::open));
    open->addItem(localized(QStringLiteral("Senior")), int(OpenDesignation::senior));
    open->addItem(localized(QStringLiteral("No designation")), int(OpenDesignation::none));
    QComboBox* nameCase = picker(QStringLiteral("Name case"), QStringLiteral("nameCasePicker"));
    nameCase->addItem(localized(QStringLiteral("As keyed")), int(NameCase::asKeyed));
    nameCase->addItem(localized(QStringLiteral("ALL CAPS")), int(NameCase::allCaps));
    nameCase->addItem(localized(QStringLiteral("Upper/Lower")), int(NameCase::upperLower));
    auto* stateLabel = new QLineEdit(display);
    stateLabel->setObjectName(QStringLiteral("stateLabelField"));
    stateLabel->setFont(body);
    form->addRow(text(QStringLiteral("Label for State / Province"), m_zoom, display), stateLabel);
    const auto toggle = [&](const QString& title, bool Preferences::*field) {
        auto* box = new QCheckBox(localized(title), display);
        box->setFont(body);
        form->addRow(QString(), box);
        connect(box, &QCheckBox::toggled, this,
                [this, field](bool on) { m_model.writePreferences([&](Preferences& p) { p.*field = on; }); });
        m_refreshers.append([this, box, field] {
            const QSignalBlocker block(box);
            box->setChecked(m_model.preferences().*field);
        });
    };
    toggle(QStringLiteral("Show athlete age"), &Preferences::showAthleteAge);
    toggle(QStringLiteral("Show birth date"), &Preferences::showBirthDate);
    toggle(QStringLiteral("Show school year"), &Preferences::showSchoolYear);
    QComboBox* timeFormat = picker(QStringLiteral("Time format"), QStringLiteral("timeFormatPicker"));
    timeFormat->setMaximumWidth(kit::zoomedPixels(320, m_zoom));
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::timeFormatChoices())
        // The sample times are shown as written, never translated.
        timeFormat->addItem(choice.value == QLatin1String("auto") ? localized(choice.text) : choice.text, choice.value);
    display->contentLayout()->addWidget(
        preferences_view::caption(PreferencesPageModel::timeFormatCaption(), m_zoom, display));
    cards->addWidget(display);

    cards->addWidget(makeBestTimesCard(holder));
    cards->addWidget(makeBackupsCard(holder));

    connect(gender, &QComboBox::activated, this, [this, gender] {
        const GenderDesignation value = GenderDesignation(gender->currentData().toInt());
        m_model.writePreferences([&](Preferences& p) { p.genderDesignation = value; });
    });
    connect(open, &QComboBox::activated, this, [this, open] {
        const OpenDesignation value = OpenDesignation(open->currentData().toInt());
        m_model.writePreferences([&](Preferences& p) { p.openDesignation = value; });
    });
    connect(nameCase, &QComboBox::activated, this, [this, nameCase] {
        const NameCase value = NameCase(nameCase->currentData().toInt());
        m_model.writePreferences([&](Preferences& p) { p.nameCase = value; });
    });
    connect(stateLabel, &QLineEdit::textEdited, this, [this](const QString& typed) {
        m_model.writePreferences([&](Preferences& p) { p.stateLabel = typed; });
    });
    connect(timeFormat, &QComboBox::activated, this,
            [this, timeFormat] { m_model.setTimeFormat(timeFormat->currentData().toString()); });

    m_refreshers.append([this, gender, open, nameCase, stateLabel, timeFormat] {
        const Preferences& p = m_model.preferences();
        const auto choose = [](QComboBox* box, const QVariant& value) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(box->findData(value));
        };
        choose(gender, int(p.genderDesignation));
        choose(open, int(p.openDesignation));
        choose(nameCase, int(p.nameCase));
        preferences_view::showText(stateLabel, p.stateLabel);
        choose(timeFormat, m_model.timeFormat());
    });
    return holder;
}

QWidget* PreferencesView::makeBackupsCard(QWidget* parent)
{
    auto* card = new FormCard(QStringLiteral("Backups"), QString(), parent);
    card->setZoom(m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);

    auto* reminderRow = new QHBoxLayout();
    auto* reminder = new QLabel(card);
    reminder->setObjectName(QStringLiteral("backupReminderLabel"));
    reminder->setTextFormat(Qt::PlainText);
    reminder->setFont(body);
    auto* fewer = new QToolButton(card);
    fewer->setObjectName(QStringLiteral("backupReminderDown"));
    fewer->setArrowType(Qt::DownArrow);
    fewer->setAccessibleName(localized(QStringLiteral("Fewer days")));
    auto* more = new QToolButton(card);
    more->setObjectName(QStringLiteral("backupReminderUp"));
    more->setArrowType(Qt::UpArrow);
    more->setAccessibleName(localized(QStringLiteral("More days")));
    reminderRow->addWidget(reminder);
    reminderRow->addWidget(fewer);
    reminderRow->addWidget(more);
    reminderRow->addStretch(1);
    card->contentLayout()->addLayout(reminderRow);
    auto* last = new QLabel(card);
    last->setObjectName(QStringLiteral("lastBackupLabel"));
    last->setTextFormat(Qt::PlainText);
    last->setFont(body);
    kit::setTextColor(last, kit::secondaryText(palette()));
    card->contentLayout()->addWidget(last);
    auto* automatic = new QCheckBox(localized(QStringLiteral("Automatic backups while you work")), card);
    automatic->setObjectName(QStringLiteral("autoBackupSwitch"));
    automatic->setFont(body);
    card->contentLayout()->addWidget(automatic);

    auto* pickers = new QWidget(card);
    auto* pickerRow = new QHBoxLayout(pickers);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(kit::zoomedPixels(14, m_zoom));
    const auto picker = [&](const QString& label, double width, const QString& name) {
        QLabel* caption = preferences_view::text(label, m_zoom, pickers);
        auto* box = new QComboBox(pickers);
        box->setObjectName(name);
        box->setFont(body);
        box->setFixedWidth(kit::zoomedPixels(width, m_zoom));
        caption->setBuddy(box);
        pickerRow->addWidget(caption);
        pickerRow->addWidget(box);
        return box;
    };
    QComboBox* every = picker(QStringLiteral("Every"), 150, QStringLiteral("autoBackupEveryPicker"));
    for (qint64 minutes : PreferencesPageModel::autoBackupMinuteChoices())
        every->addItem(localized(QStringLiteral("%1 min")).arg(minutes), minutes);
    QComboBox* keep = picker(QStringLiteral("Keep"), 220, QStringLiteral("autoBackupKeepPicker"));
    for (qint64 count : PreferencesPageModel::autoBackupKeepChoices())
        keep->addItem(localized(QStringLiteral("%1 per database")).arg(count), count);
    pickerRow->addStretch(1);
    card->contentLayout()->addWidget(pickers);
    card->contentLayout()->addWidget(preferences_view::caption(PreferencesPageModel::autoBackupCaption(), m_zoom, card));
    auto* show = new QPushButton(localized(QStringLiteral("Show Automatic Backups in File Manager")), card);
    show->setObjectName(QStringLiteral("showAutoBackupsButton"));
    show->setFont(body);
    card->contentLayout()->addWidget(show, 0, Qt::AlignLeft);

    connect(fewer, &QToolButton::clicked, this, [this] { m_model.stepBackupReminderDays(-1); });
    connect(more, &QToolButton::clicked, this, [this] { m_model.stepBackupReminderDays(1); });
    connect(automatic, &QCheckBox::toggled, this, [this, pickers](bool on) {
        m_model.setAutoBackupOn(on);
        pickers->setEnabled(on);
    });
    connect(every, &QComboBox::activated, this,
            [this, every] { m_model.setAutoBackupMinutes(every->currentData().toLongLong()); });
    connect(keep, &QComboBox::activated, this,
            [this, keep] { m_model.setAutoBackupKeep(keep->currentData().toLongLong()); });
    connect(show, &QPushButton::clicked, this, [this] { m_model.showAutomaticBackups(); });

    m_refreshers.append([this, reminder, fewer, more, last, automatic, pickers, every, keep] {
        const Preferences& p = m_model.preferences();
        reminder->setText(m_model.reminderLabel());
        fewer->setEnabled(p.backupReminderDays > 0);
        more->setEnabled(p.backupReminderDays < PreferencesPageModel::maximumReminderDays);
        last->setText(m_model.lastBackupLine());
        const QSignalBlocker block(automatic);
        automatic->setChecked(m_model.autoBackupOn());
        pickers->setEnabled(m_model.autoBackupOn());
        const auto choose = [](QComboBox* box, qint64 value) {
            const QSignalBlocker hold(box);
            // A stored value none of the options holds stays in force; the
            // picker shows no option until one is chosen.
            box->setCurrentIndex(box->findData(value));
        };
        choose(every, m_model.autoBackupMinutes());
        choose(keep, m_model.autoBackupKeep());
    });
    return card;
}

QWidget* PreferencesView::makeBestTimesCard(QWidget* parent)
{
    using preferences_view::caption;
    auto* card = new FormCard(QStringLiteral("Best times & entries"), QString(), parent);
    card->setZoom(m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);
    const auto toggle = [&](const QString& title, bool Preferences::*field, const QString& name) {
        auto* box = new QCheckBox(localized(title), card);
        box->setObjectName(name);
        box->setFont(body);
        card->contentLayout()->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { m_model.setFlag(field, on); });
        m_refreshers.append([this, box, field] {
            const QSignalBlocker block(box);
            box->setChecked(m_model.preferences().*field);
        });
    };
    toggle(QStringLiteral("Use relay lead-off splits as individual best times"), &Preferences::useRelayLeadOffSplits,
           QStringLiteral("leadOffSplitsSwitch"));
    toggle(QStringLiteral("Meet eligibility: show only athletes faster than the qualifying time"),
           &Preferences::showOnlyFasterThan, QStringLiteral("fasterThanSwitch"));
    toggle(QStringLiteral("Enable stroke-rate entry with splits"), &Preferences::enableStrokeRate,
           QStringLiteral("strokeRateSwitch"));

    auto* tableRow = new QHBoxLayout();
    auto* table = new QComboBox(card);
    table->setObjectName(QStringLiteral("powerPointsPicker"));
    table->setFont(body);
    for (const auto& [value, title] : PreferencesPageModel::powerPointsTables())
        table->addItem(localized(title), int(value));
    QLabel* tableLabel = preferences_view::text(QStringLiteral("Power points table"), m_zoom, card);
    tableLabel->setBuddy(table);
    tableRow->addWidget(tableLabel);
    tableRow->addWidget(table);
    tableRow->addStretch(1);
    card->contentLayout()->addLayout(tableRow);
    QLabel* description = caption(QString(), m_zoom, card);
    description->setObjectName(QStringLiteral("powerPointsCaption"));
    card->contentLayout()->addWidget(description);
    connect(table, &QComboBox::activated, this,
            [this, table] { m_model.setPowerPointsTable(PowerPointsTable(table->currentData().toInt())); });

    auto* nisca = new QWidget(card);
    nisca->setObjectName(QStringLiteral("niscaTableRow"));
    auto* niscaStack = new QVBoxLayout(nisca);
    niscaStack->setContentsMargins(0, 0, 0, 0);
    auto* niscaRow = new QHBoxLayout();
    niscaRow->setSpacing(kit::zoomedPixels(8, m_zoom));
    auto* statusIcon = new QLabel(nisca);
    auto* status = new QLabel(nisca);
    status->setObjectName(QStringLiteral("niscaStatusLabel"));
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setFont(kit::font(kit::smallControlSize, m_zoom));
    auto* importButton = new QPushButton(localized(QStringLiteral("Import NISCA Table…")), nisca);
    importButton->setObjectName(QStringLiteral("importNISCAButton"));
    auto* remove = new QPushButton(localized(QStringLiteral("Remove Imported Table…")), nisca);
    remove->setObjectName(QStringLiteral("removeNISCAButton"));
    for (QPushButton* button : {importButton, remove})
        button->setFont(kit::font(kit::smallControlSize, m_zoom));
    niscaRow->addWidget(statusIcon);
    niscaRow->addWidget(status, 1);
    niscaRow->addWidget(importButton);
    niscaRow->addWidget(remove);
    niscaStack->addLayout(niscaRow);
    QLabel* note = caption(QString(), m_zoom, nisca);
    niscaStack->addWidget(note);
    card->contentLayout()->addWidget(nisca);
    connect(importButton, &QPushButton::clicked, this, [this] {
        m_model.importNISCATable();
        refresh();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        m_model.removeImportedNISCATable();
        refresh();
    });

    auto* orderRow = new QHBoxLayout();
    orderRow->addWidget(preferences_view::text(QStringLiteral("Best relay order (ranks by leg)"), m_zoom, card));
    QList<QComboBox*> legs;
    for (int leg = 0; leg < 4; ++leg) {
        auto* rank = new QComboBox(card);
        rank->setObjectName(QStringLiteral("legRankPicker%1").arg(leg + 1));
        rank->setAccessibleName(localized(QStringLiteral("Leg %1")).arg(leg + 1));
        rank->setFont(body);
        rank->setFixedWidth(kit::zoomedPixels(60, m_zoom));
        for (qint64 value = 1; value <= 4; ++value)
            rank->addItem(QString::number(value), value);
        orderRow->addWidget(rank);
        legs.append(rank);
        connect(rank, &QComboBox::activated, this,
                [this, rank, leg] { m_model.setLegRank(leg, rank->currentData().toLongLong()); });
    }
    orderRow->addWidget(caption(QStringLiteral("(2-4-3-1 = 2nd fastest leads off, fastest anchors)"), m_zoom, card));
    orderRow->addStretch(1);
    card->contentLayout()->addLayout(orderRow);

    m_refreshers.append([this, table, description, nisca, statusIcon, status, remove, note, legs] {
        const PowerPointsTable chosen = m_model.preferences().powerPointsTable;
        const QSignalBlocker block(table);
        table->setCurrentIndex(table->findData(int(chosen)));
        description->setText(PreferencesPageModel::powerPointsCaption(chosen));
        nisca->setVisible(chosen == PowerPointsTable::nisca);
        bool warning = false;
        status->setText(m_model.niscaStatus(&warning));
        const QColor colour = warning ? QColor(0xE0, 0x8A, 0x00) : kit::secondaryText(palette());
        kit::setTextColor(status, colour);
        const int side = kit::zoomedPixels(14, m_zoom);
        statusIcon->setPixmap(
            symbolIcon(warning ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle"),
                       colour, colour)
                .pixmap(side, side));
        // Only an imported table can be removed; none ships to go back to.
        remove->setVisible(m_model.niscaImported());
        note->setText(localized(m_model.niscaNote()));
        for (int leg = 0; leg < legs.size(); ++leg) {
            const QSignalBlocker hold(legs[leg]);
            legs[leg]->setCurrentIndex(legs[leg]->findData(m_model.legRank(leg)));
        }
    });
    return card;
}

} // namespace qvl
