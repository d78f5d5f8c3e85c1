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
#include "views/setup/preferences/preference_field.h"
#include "views/setup/preferences/preference_field_binder.h"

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
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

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
    return preferenceBodyLabel(words, zoom, parent);
}

// The tabs with less room beside each title: ten titles at the style's
// spacing are wider than the page at the smallest window, and a tab bar
// that scrolls hides its last tabs behind arrows.
class CompactTabStyle : public QProxyStyle {
public:
    explicit CompactTabStyle(int space) : m_space(space) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace)
            return std::min(m_space, QProxyStyle::pixelMetric(metric, option, widget));
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_space;
};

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
    m_fields.setZoom(m_zoom);
    delete m_body;
    m_content = nullptr;
    m_shownTab = -1;
    m_fields.clear();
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
    m_tabs->setUsesScrollButtons(false);
    auto* compact = new preferences_view::CompactTabStyle(kit::zoomedPixels(8, m_zoom));
    compact->setParent(m_tabs);
    m_tabs->setStyle(compact);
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
    m_fields.clear();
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
    case PreferencesPageModel::reports: makeReportsTab(column, stack); break;
    case PreferencesPageModel::conversion: makeConversionTab(column, stack); break;
    case PreferencesPageModel::customFields: makeCustomFieldsTab(column, stack); break;
    case PreferencesPageModel::training: makeTrainingTab(column, stack); break;
    case PreferencesPageModel::ageUp: makeAgeUpTab(column, stack); break;
    case PreferencesPageModel::defaults: makeDefaultsTab(column, stack); break;
    case PreferencesPageModel::meetsAndDiving: makeMeetsAndDivingTab(column, stack); break;
    case PreferencesPageModel::foldersAndFees: makeFoldersAndFeesTab(column, stack); break;
    case PreferencesPageModel::general: makeGeneralTab(column, stack); break;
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
    m_fields.refresh();
}

void PreferencesView::makeReportsTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    FormCard* card = addCard(cards, QStringLiteral("Report headers"),
                              QStringLiteral("Two header lines printed at the top of every report"), parent);
    const auto text = [](QString Preferences::*member) {
        return [member](const PreferencesPageModel& m) { return QVariant(m.preferences().*member); };
    };
    const PreferenceField header1{Kind::text, QStringLiteral("Header line 1 (team or program name)"),
                                  QStringLiteral("reportHeader1Field"), text(&Preferences::reportHeader1),
                                  [](PreferencesPageModel& m, const QVariant& v) { m.setReportHeader1(v.toString()); }};
    PreferenceField header2{Kind::text, QStringLiteral("Header line 2"), QStringLiteral("reportHeader2Field"),
                            text(&Preferences::reportHeader2),
                            [](PreferencesPageModel& m, const QVariant& v) { m.setReportHeader2(v.toString()); }};
    const PreferenceField statement{
        Kind::longText, QString(), QStringLiteral("officialStatementField"), text(&Preferences::officialStatement),
        [](PreferencesPageModel& m, const QVariant& v) { m.setOfficialStatement(v.toString()); }};
    PreferenceField first = header1;
    first.placeholder = true;
    header2.placeholder = true;
    card->contentLayout()->addWidget(m_fields.control(first, card));
    card->contentLayout()->addWidget(m_fields.control(header2, card));
    card->contentLayout()->addWidget(
        preferences_view::caption(QStringLiteral("Official statement (printed under meet entry reports)"), m_zoom, card));
    card->contentLayout()->addWidget(m_fields.control(statement, card));
}

void PreferencesView::makeCustomFieldsTab(QWidget* parent, QVBoxLayout* cards)
{
    FormCard* card = addCard(cards, QStringLiteral("Custom athlete field names"),
                              QStringLiteral("Eight free-form fields in the Custom fields card of the athlete editor"), parent);
    for (int position = 0; position < PreferencesPageModel::customFieldCount; ++position) {
        PreferenceField name{PreferenceField::Kind::text, PreferencesPageModel::customFieldPlaceholder(position),
                             QStringLiteral("customFieldName%1").arg(position + 1),
                             [position](const PreferencesPageModel& m) { return QVariant(m.customFieldName(position)); },
                             [position](PreferencesPageModel& m, const QVariant& v) {
                                 m.setCustomFieldName(position, v.toString());
                             }};
        name.placeholder = true;
        card->contentLayout()->addWidget(m_fields.control(name, card));
    }
}

void PreferencesView::makeConversionTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    using preferences_view::text;
    FormCard* setCard = addCard(cards, QStringLiteral("Course conversion set"),
                                QStringLiteral("Used whenever a time from one course is shown, ranked or entered in "
                                               "another course"), parent);
    PreferenceField set{Kind::picker, QStringLiteral("Conversion"), QStringLiteral("conversionSetPicker"),
                        [](const PreferencesPageModel& m) { return QVariant(int(m.conversionSet())); },
                        [](PreferencesPageModel& m, const QVariant& v) { m.setConversionSet(ConversionSet(v.toInt())); }};
    for (ConversionSet choice : PreferencesPageModel::conversionSets())
        set.choices.append({localized(conversionSetName(choice)), int(choice)});
    setCard->contentLayout()->addLayout(m_fields.labelledRow(set, setCard));
    setCard->contentLayout()->addWidget(
        preferences_view::caption(PreferencesPageModel::conversionCaption(), m_zoom, setCard));

    FormCard* parameters = addCard(cards, QStringLiteral("Age-group conversion parameters"), QString(), parent);
    const auto numberField = [this, parameters](double AgeGroupConversion::*member, double width, const char* name) {
        PreferenceField number{Kind::decimal, QString(), QLatin1String(name),
                               [member](const PreferencesPageModel& m) {
                                   return QVariant(m.preferences().ageGroupConversion.*member);
                               },
                               [member](PreferencesPageModel& m, const QVariant& v) {
                                   (void)m.setAgeGroupParameterText(member, v.toString(), QLocale());
                               }};
        number.storeNumber = [member](PreferencesPageModel& m, double value) { m.setAgeGroupParameter(member, value); };
        number.width = width;
        return m_fields.control(number, parameters);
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
    addSwitch(parameters, QStringLiteral("SC meters ↔ LC meters using turn values (else straight factor)"),
              QStringLiteral("useTurnValuesSwitch"),
              [](const PreferencesPageModel& m) { return m.preferences().ageGroupConversion.useTurnValues; },
              &PreferencesPageModel::setUseTurnValues);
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
}

void PreferencesView::makeTrainingTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;

    FormCard* attendance = addCard(cards, QStringLiteral("Attendance"), QString(), parent);
    attendance->contentLayout()->addLayout(m_fields.labelledRow(
        {Kind::picker, QStringLiteral("Default session for a new day"), QStringLiteral("attendanceSessionPicker"),
         [](const PreferencesPageModel& m) { return QVariant(int(m.attendanceDefaultSession())); },
         [](PreferencesPageModel& m, const QVariant& v) { m.setAttendanceDefaultSession(AttendanceSession(v.toInt())); },
         {{localized(QStringLiteral("AM")), int(AttendanceSession::am)},
          {localized(QStringLiteral("PM")), int(AttendanceSession::pm)}}},
        attendance));
    addSwitch(attendance, QStringLiteral("New sessions mark every athlete present (P)"),
              QStringLiteral("markAllPresentSwitch"), &PreferencesPageModel::attendanceMarkAllPresent,
              &PreferencesPageModel::setAttendanceMarkAllPresent);
    attendance->contentLayout()->addWidget(preferences_view::caption(
        QStringLiteral("Attendance codes and their point weights are edited under Roster ▸ Attendance ▸ Codes."),
        m_zoom, attendance));

    FormCard* practice = addCard(cards, QStringLiteral("Practice Calendar"), QString(), parent);
    PreferenceField level{Kind::picker, QStringLiteral("Training level"), QStringLiteral("trainingLevelPicker"),
                          [](const PreferencesPageModel& m) { return QVariant(m.practiceTrainingLevel()); },
                          [](PreferencesPageModel& m, const QVariant& v) { m.setPracticeTrainingLevel(v.toString()); }};
    for (const QString& option : PreferencesPageModel::trainingLevels())
        level.choices.append({option, option});
    practice->contentLayout()->addLayout(m_fields.labelledRow(level, practice));
    PreferenceField length{Kind::stepper, QString(), QStringLiteral("practiceLength"),
                           [](const PreferencesPageModel& m) { return QVariant(m.practiceDefaultMinutes()); },
                           [](PreferencesPageModel& m, const QVariant& v) { m.stepPracticeMinutes(v.toInt()); }};
    length.low = PreferencesPageModel::minimumPracticeMinutes;
    length.high = PreferencesPageModel::maximumPracticeMinutes;
    length.caption = [](const PreferencesPageModel& m) { return localized(m.practiceLengthLabel()); };
    length.less = QStringLiteral("Shorter");
    length.more = QStringLiteral("Longer");
    practice->contentLayout()->addLayout(m_fields.stepperRow(length, practice));
    PreferenceField course{Kind::picker, QStringLiteral("Practice course"), QStringLiteral("practiceCoursePicker"),
                           [](const PreferencesPageModel& m) { return QVariant(int(m.practiceCourse())); },
                           [](PreferencesPageModel& m, const QVariant& v) { m.setPracticeCourse(Course(v.toInt())); }};
    for (const Course c : {Course::scy, Course::scm, Course::lcm}) {
        const CoursePickerOption option = coursePickerOption(c);
        course.choices.append({option.label, int(option.course)});
    }
    practice->contentLayout()->addLayout(m_fields.labelledRow(course, practice));

    FormCard* stopwatch = addCard(cards, QStringLiteral("Stopwatch"), QString(), parent);
    addSwitch(stopwatch, QStringLiteral("Keep timed swims until they are attached to a result"),
              QStringLiteral("keepSwimsSwitch"), &PreferencesPageModel::stopwatchKeepSwims,
              &PreferencesPageModel::setStopwatchKeepSwims);
}

void PreferencesView::makeAgeUpTab(QWidget* parent, QVBoxLayout* cards)
{
    using preferences_view::text;
    const QFont body = kit::font(kit::bodySize, m_zoom);

    FormCard* system = addCard(cards, QStringLiteral("System age-up date"),
                                QStringLiteral("Athlete ages shown in browsers are computed as of this date"), parent);
    addSwitch(system, QStringLiteral("Automatically age up to today's date when the database opens"),
              QStringLiteral("autoAgeUpSwitch"),
              [](const PreferencesPageModel& m) { return m.preferences().autoAgeUpToToday; },
              &PreferencesPageModel::setAutoAgeUpToToday);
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
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // The day chosen, at the time of day the stored date carries.
        const QDateTime stored = m_model.preferences().systemAgeUpDate.toLocalTime();
        m_model.setSystemAgeUpDate(QDateTime(day, stored.isValid() ? stored.time() : QTime(12, 0)));
    });
    connect(ageUp, &QPushButton::clicked, this, [this] { m_model.ageUpAllAthletesNow(); });

    FormCard* meet = addCard(cards, QStringLiteral("Meet age-up default"),
                              QStringLiteral("Used when a new meet is created; each meet can override it"), parent);
    PreferenceField mode{PreferenceField::Kind::picker, QStringLiteral("Compute meet age as of"),
                         QStringLiteral("meetAgeUpModePicker"),
                         [](const PreferencesPageModel& m) { return QVariant(int(m.preferences().meetAgeUpMode)); },
                         [](PreferencesPageModel& m, const QVariant& v) { m.setMeetAgeUpMode(AgeUpMode(v.toInt())); }};
    for (const auto& [value, title] : PreferencesPageModel::meetAgeUpModes())
        mode.choices.append({localized(title), int(value)});
    meet->contentLayout()->addLayout(m_fields.labelledRow(mode, meet));
    auto* specific = new OptionalDatePicker(localized(QStringLiteral("Specific date")), meet);
    specific->setObjectName(QStringLiteral("meetAgeUpDatePicker"));
    meet->contentLayout()->addWidget(specific);
    connect(specific, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& day) { m_model.setMeetAgeUpDate(day); });

    m_fields.addRefresher([this, date, specific] {
        const Preferences& p = m_model.preferences();
        const QDate day = p.systemAgeUpDate.toLocalTime().date();
        if (!date->hasFocus() && date->date() != day) {
            const QSignalBlocker dateBlock(date);
            date->setDate(day);
        }
        specific->setVisible(m_model.showsMeetAgeUpDate());
        const QSignalBlocker specificBlock(specific);
        specific->setDate(p.meetAgeUpDate);
    });
}

void PreferencesView::makeDefaultsTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    FormCard* card = addCard(cards, QStringLiteral("Defaults for new teams, athletes and meets"), QString(), parent);
    auto* form = new QFormLayout();
    card->contentLayout()->addLayout(form);
    const auto write = [](auto member) {
        return [member](PreferencesPageModel& m, const QVariant& v) {
            m.writePreferences([&](Preferences& p) {
                using Value = std::remove_reference_t<decltype(p.*member)>;
                if constexpr (std::is_enum_v<Value>)
                    p.*member = Value(v.toInt());
                else
                    p.*member = v.value<Value>();
            });
        };
    };
    const auto read = [](auto member) {
        return [member](const PreferencesPageModel& m) {
            const auto& value = m.preferences().*member;
            if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(value)>>)
                return QVariant(int(value));
            else
                return QVariant(value);
        };
    };
    PreferenceField teamType{Kind::picker, QStringLiteral("Team type"), QStringLiteral("defaultTeamTypePicker"),
                             read(&Preferences::defaultTeamType), write(&Preferences::defaultTeamType)};
    for (TeamType type : PreferencesPageModel::teamTypes())
        teamType.choices.append({localized(teamTypeDisplayName(type)), int(type)});
    PreferenceField registration{Kind::picker, QStringLiteral("Registration"),
                                 QStringLiteral("defaultRegistrationPicker"), read(&Preferences::defaultRegistration),
                                 write(&Preferences::defaultRegistration)};
    for (RegistrationType type : PreferencesPageModel::registrationTypes())
        registration.choices.append({localized(registrationTypeDisplayName(type)), int(type)});
    PreferenceField lsc{Kind::picker, QStringLiteral("LSC"), QStringLiteral("defaultLSCPicker"),
                        read(&Preferences::defaultLSC), write(&Preferences::defaultLSC)};
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::lscChoices())
        lsc.choices.append({choice.value.isEmpty() ? localized(choice.text) : choice.text, choice.value});
    PreferenceField state{Kind::picker, QStringLiteral("State"), QStringLiteral("defaultStatePicker"),
                          read(&Preferences::defaultState), write(&Preferences::defaultState)};
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::stateChoices())
        state.choices.append({choice.text, choice.value});
    const PreferenceField fields[] = {
        teamType,
        registration,
        lsc,
        state,
        {Kind::text, QStringLiteral("Country"), QStringLiteral("defaultCountryField"),
         read(&Preferences::defaultCountry), write(&Preferences::defaultCountry)},
        {Kind::text, QStringLiteral("City"), QStringLiteral("defaultCityField"), read(&Preferences::defaultCity),
         write(&Preferences::defaultCity)},
        {Kind::text, QStringLiteral("Zip"), QStringLiteral("defaultZipField"), read(&Preferences::defaultZip),
         write(&Preferences::defaultZip)},
    };
    for (const PreferenceField& field : fields)
        form->addRow(preferences_view::text(field.label, m_zoom, card), m_fields.control(field, card));
    PreferenceField lanes{Kind::stepper, QString(), QStringLiteral("defaultLanes"), read(&Preferences::defaultLanes),
                          [](PreferencesPageModel& m, const QVariant& v) { m.stepDefaultLanes(v.toInt()); }};
    lanes.low = PreferencesPageModel::minimumLanes;
    lanes.high = PreferencesPageModel::maximumLanes;
    lanes.caption = [](const PreferencesPageModel& m) { return m.defaultLanesLabel(); };
    lanes.less = QStringLiteral("Fewer lanes");
    lanes.more = QStringLiteral("More lanes");
    card->contentLayout()->addLayout(m_fields.stepperRow(lanes, card));
}

void PreferencesView::makeMeetsAndDivingTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    using preferences_view::caption;
    using preferences_view::text;
    const auto card = [&](const QString& title, const QString& subtitle) {
        return addCard(cards, title, subtitle, parent);
    };

    FormCard* systems = card(QStringLiteral("Age-group system for new meets"),
                             QStringLiteral("Each meet can change its system on the meet's Age Groups tab"));
    addTextPicker(systems, QStringLiteral("System"), QStringLiteral("ageGroupSystemPicker"),
                  &PreferencesPageModel::shownAgeGroupSystemID, &PreferencesPageModel::setDefaultAgeGroupSystemID,
                  PreferencesPageModel::ageGroupSystemChoices(), false);
    QLabel* summary = caption(QString(), m_zoom, systems);
    QLabel* rule = caption(QString(), m_zoom, systems);
    systems->contentLayout()->addWidget(summary);
    systems->contentLayout()->addWidget(rule);
    m_fields.addRefresher([this, summary, rule] {
        summary->setText(m_model.ageGroupSystemSummary());
        rule->setText(m_model.ageGroupSystemRuleCaption());
    });

    FormCard* scoring = card(QStringLiteral("Scoring for new meets"),
                             QStringLiteral("Applied when a meet is created from a template or by hand; change it on "
                                            "the meet's Scoring tab"));
    PreferenceField format{Kind::picker, QStringLiteral("Scoring format"), QStringLiteral("scoringFormatPicker"),
                           [](const PreferencesPageModel& m) {
                               const std::optional<ScoringFormat>& chosen = m.preferences().defaultScoringFormat;
                               return chosen ? QVariant(int(*chosen)) : QVariant();
                           },
                           [](PreferencesPageModel& m, const QVariant& v) {
                               m.setDefaultScoringFormat(v.isValid() ? std::optional(ScoringFormat(v.toInt()))
                                                                     : std::nullopt);
                           }};
    for (const auto& [value, label] : PreferencesPageModel::scoringChoices())
        format.choices.append({value ? label : localized(label), value ? QVariant(int(*value)) : QVariant()});
    scoring->contentLayout()->addLayout(m_fields.labelledRow(format, scoring, 1));

    FormCard* ncaa = card(QStringLiteral("NCAA standards"),
                          QStringLiteral("The division Performance ▸ NCAA Standards opens on (saved with this database)"));
    PreferenceField division{Kind::picker, QStringLiteral("Default division"), QStringLiteral("ncaaDivisionPicker"),
                             [](const PreferencesPageModel& m) { return QVariant(int(m.ncaaDivision())); },
                             [](PreferencesPageModel& m, const QVariant& v) { m.setNCAADivision(NCAADivision(v.toInt())); }};
    for (NCAADivision value : {NCAADivision::d1, NCAADivision::d2, NCAADivision::d3})
        division.choices.append({localized(ncaaDivisionTitle(value)), int(value)});
    ncaa->contentLayout()->addLayout(m_fields.labelledRow(division, ncaa, 1));

    FormCard* diving = card(QStringLiteral("Diving"), QStringLiteral("Which degree-of-difficulty column dive sheets use"));
    addTextPicker(diving, QStringLiteral("DD table"), QStringLiteral("ddColumnPicker"),
                  &PreferencesPageModel::shownDDColumn, &PreferencesPageModel::setDDColumn,
                  PreferencesPageModel::ddColumnChoices(), true);

    FormCard* exchange = card(QStringLiteral("Exchange with Harnel (iPhone / iPad)"), QString());
    addTextPicker(exchange, QStringLiteral("Default exchange file format"), QStringLiteral("exchangeFormatPicker"),
                  &PreferencesPageModel::shownExchangeFormat, &PreferencesPageModel::setExchangeFormat,
                  PreferencesPageModel::exchangeFormatChoices(), true);
    exchange->contentLayout()->addLayout(m_fields.folderRow(
        {Kind::text, QStringLiteral("Exchange folder"), QStringLiteral("exchangeFolderField"),
         [](const PreferencesPageModel& m) { return QVariant(m.exchangeFolder()); },
         [](PreferencesPageModel& m, const QVariant& v) { m.setExchangeFolder(v.toString()); }},
        [this] { m_model.chooseExchangeFolder(); }, QStringLiteral("chooseExchangeFolderButton"), exchange));
    exchange->contentLayout()->addWidget(caption(PreferencesPageModel::exchangeCaption(), m_zoom, exchange));
}

void PreferencesView::makeFoldersAndFeesTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;

    // A blank folder does not mean no panel: backups go to their default
    // folder, and a panel opens where the last file of its kind was.
    FormCard* folders = addCard(cards, QStringLiteral("Folders"),
                                QStringLiteral("Where backups are written and the save and open panels start. Blank: "
                                               "backups go to Quorvel Backups in Documents, and each panel starts "
                                               "where the last file of its kind was"), parent);
    const std::pair<const char*, QString Preferences::*> rows[] = {
        {"Backups", &Preferences::backupDirectory},
        {"Exports", &Preferences::exportDirectory},
        {"Imports", &Preferences::importDirectory},
        {"Report exports", &Preferences::reportExportDirectory},
    };
    for (const auto& [title, member] : rows) {
        const QString label = QString::fromLatin1(title);
        QString Preferences::*bound = member;
        folders->contentLayout()->addLayout(m_fields.folderRow(
            {Kind::text, label, QStringLiteral("folder ") + label,
             [bound](const PreferencesPageModel& m) { return QVariant(m.preferences().*bound); },
             [bound](PreferencesPageModel& m, const QVariant& v) { m.setFolder(bound, v.toString()); }},
            [this, bound, label] { m_model.chooseFolder(bound, localized(label)); }, QString(), folders));
    }

    FormCard* fees = addCard(cards, QStringLiteral("LSC registration fees"), QString(), parent);
    auto* feeRow = new QHBoxLayout();
    const auto fee = [&](const QString& label, double Preferences::*member, const QString& name) {
        PreferenceField amount{Kind::amount, label, name,
                               [member](const PreferencesPageModel& m) {
                                   return QVariant(PreferencesPageModel::currencyText(m.preferences().*member, QLocale()));
                               },
                               [member](PreferencesPageModel& m, const QVariant& v) {
                                   (void)m.setFeeText(member, v.toString(), QLocale());
                               }};
        amount.width = 100;
        QLabel* caption = preferences_view::text(label, m_zoom, fees);
        QWidget* edit = m_fields.control(amount, fees);
        caption->setBuddy(edit);
        feeRow->addWidget(caption);
        feeRow->addWidget(edit);
    };
    fee(QStringLiteral("Registration fee"), &Preferences::lscRegistrationFee, QStringLiteral("registrationFeeField"));
    fee(QStringLiteral("Seasonal fee"), &Preferences::lscSeasonalFee, QStringLiteral("seasonalFeeField"));
    feeRow->addStretch(1);
    fees->contentLayout()->addLayout(feeRow);
    // No page prints registration texts, so who checks are payable to and
    // where registrations go are not offered here; values a database already
    // holds stay in it untouched.
}

void PreferencesView::makeGeneralTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    using preferences_view::text;

    FormCard* database = addCard(cards, QStringLiteral("Database"), QString(), parent);
    database->contentLayout()->addLayout(m_fields.labelledRow(
        {Kind::text, QStringLiteral("Database name (shown on reports)"), QStringLiteral("databaseNameField"),
         [](const PreferencesPageModel& m) { return QVariant(m.store().db().name); },
         [](PreferencesPageModel& m, const QVariant& v) { m.setDatabaseName(v.toString()); }},
        database, 1));

    if (m_dataWindow) {
        auto* window = new DataWindowSettingsCard(m_dataWindow, &m_model.store(), parent);
        window->setZoom(m_zoom);
        cards->addWidget(window);
    }
    FormCard* display = addCard(cards, QStringLiteral("Display"),
                                QStringLiteral("How genders, courses and names are shown throughout the app and on "
                                               "reports"), parent);
    auto* form = new QFormLayout();
    display->contentLayout()->addLayout(form);
    const auto choice = [](auto member) {
        using Value = std::remove_cvref_t<decltype(Preferences().*member)>;
        return std::pair{[member](const PreferencesPageModel& m) { return QVariant(int(m.preferences().*member)); },
                         [member](PreferencesPageModel& m, const QVariant& v) {
                             m.writePreferences([&](Preferences& p) { p.*member = Value(v.toInt()); });
                         }};
    };
    const auto flag = [](bool Preferences::*member) {
        return std::pair{[member](const PreferencesPageModel& m) { return QVariant(m.preferences().*member); },
                         [member](PreferencesPageModel& m, const QVariant& v) {
                             m.writePreferences([&](Preferences& p) { p.*member = v.toBool(); });
                         }};
    };
    const auto [genderRead, genderWrite] = choice(&Preferences::genderDesignation);
    PreferenceField gender{Kind::picker, QStringLiteral("Gender designation"), QStringLiteral("genderDesignationPicker"),
                           genderRead, genderWrite};
    for (const auto& option : EnumTraits<GenderDesignation>::cases)
        gender.choices.append({QString::fromUtf8(option.raw.data(), qsizetype(option.raw.size())), int(option.value)});
    const auto [openRead, openWrite] = choice(&Preferences::openDesignation);
    const PreferenceField open{Kind::picker, QStringLiteral("Open age group word"),
                               QStringLiteral("openDesignationPicker"), openRead, openWrite,
                               {{localized(QStringLiteral("Open")), int(OpenDesignation::open)},
                                {localized(QStringLiteral("Senior")), int(OpenDesignation::senior)},
                                {localized(QStringLiteral("No designation")), int(OpenDesignation::none)}}};
    const auto [caseRead, caseWrite] = choice(&Preferences::nameCase);
    const PreferenceField nameCase{Kind::picker, QStringLiteral("Name case"), QStringLiteral("nameCasePicker"),
                                   caseRead, caseWrite,
                                   {{localized(QStringLiteral("As keyed")), int(NameCase::asKeyed)},
                                    {localized(QStringLiteral("ALL CAPS")), int(NameCase::allCaps)},
                                    {localized(QStringLiteral("Upper/Lower")), int(NameCase::upperLower)}}};
    const PreferenceField stateLabel{
        Kind::text, QStringLiteral("Label for State / Province"), QStringLiteral("stateLabelField"),
        [](const PreferencesPageModel& m) { return QVariant(m.preferences().stateLabel); },
        [](PreferencesPageModel& m, const QVariant& v) {
            m.writePreferences([&](Preferences& p) { p.stateLabel = v.toString(); });
        }};
    for (const PreferenceField& field : {gender, open, nameCase, stateLabel})
        form->addRow(text(field.label, m_zoom, display), m_fields.control(field, display));
    const std::pair<const char*, bool Preferences::*> toggles[] = {
        {"Show athlete age", &Preferences::showAthleteAge},
        {"Show birth date", &Preferences::showBirthDate},
        {"Show school year", &Preferences::showSchoolYear},
    };
    for (const auto& [title, member] : toggles) {
        const auto [read, write] = flag(member);
        form->addRow(QString(), m_fields.control({Kind::toggle, QString::fromLatin1(title), QString(), read, write}, display));
    }
    PreferenceField timeFormat{Kind::picker, QStringLiteral("Time format"), QStringLiteral("timeFormatPicker"),
                               [](const PreferencesPageModel& m) { return QVariant(m.timeFormat()); },
                               [](PreferencesPageModel& m, const QVariant& v) { m.setTimeFormat(v.toString()); }};
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::timeFormatChoices())
        // The sample times are shown as written, never translated.
        timeFormat.choices.append(
            {choice.value == QLatin1String("auto") ? localized(choice.text) : choice.text, choice.value});
    QWidget* timeFormatPicker = m_fields.control(timeFormat, display);
    timeFormatPicker->setMaximumWidth(kit::zoomedPixels(320, m_zoom));
    form->addRow(text(timeFormat.label, m_zoom, display), timeFormatPicker);
    display->contentLayout()->addWidget(
        preferences_view::caption(PreferencesPageModel::timeFormatCaption(), m_zoom, display));

    cards->addWidget(makeBestTimesCard(parent));
    cards->addWidget(makeBackupsCard(parent));
}

void PreferencesView::addSwitch(FormCard* card, const QString& title, const QString& key,
                                std::function<bool(const PreferencesPageModel&)> read,
                                std::function<void(PreferencesPageModel&, bool)> write)
{
    card->contentLayout()->addWidget(m_fields.control(
        {PreferenceField::Kind::toggle, title, key,
         [read = std::move(read)](const PreferencesPageModel& m) { return QVariant(read(m)); },
         [write = std::move(write)](PreferencesPageModel& m, const QVariant& v) { write(m, v.toBool()); }},
        card));
}

void PreferencesView::addTextPicker(FormCard* card, const QString& title, const QString& key,
                                    QString (PreferencesPageModel::*shown)() const,
                                    void (PreferencesPageModel::*store)(const QString&),
                                    const QList<PreferencesPageModel::TextChoice>& choices, bool translate)
{
    QList<std::pair<QString, QVariant>> options;
    for (const PreferencesPageModel::TextChoice& choice : choices)
        options.append({translate ? localized(choice.text) : choice.text, choice.value});
    card->contentLayout()->addLayout(m_fields.labelledRow(
        {PreferenceField::Kind::picker, title, key,
         [shown](const PreferencesPageModel& m) { return QVariant((m.*shown)()); },
         [store](PreferencesPageModel& m, const QVariant& v) { (m.*store)(v.toString()); }, std::move(options)},
        card, 1));
}

FormCard* PreferencesView::addCard(QVBoxLayout* cards, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* card = new FormCard(title, subtitle, parent);
    card->setZoom(m_zoom);
    cards->addWidget(card);
    return card;
}

QWidget* PreferencesView::makeBackupsCard(QWidget* parent)
{
    auto* card = new FormCard(QStringLiteral("Backups"), QString(), parent);
    card->setZoom(m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);

    PreferenceField reminder{PreferenceField::Kind::stepper, QString(), QStringLiteral("backupReminder"),
                             [](const PreferencesPageModel& m) { return QVariant(m.preferences().backupReminderDays); },
                             [](PreferencesPageModel& m, const QVariant& v) { m.stepBackupReminderDays(v.toInt()); }};
    reminder.high = PreferencesPageModel::maximumReminderDays;
    reminder.caption = [](const PreferencesPageModel& m) { return m.reminderLabel(); };
    reminder.less = QStringLiteral("Fewer days");
    reminder.more = QStringLiteral("More days");
    card->contentLayout()->addLayout(m_fields.stepperRow(reminder, card));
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

    connect(automatic, &QCheckBox::toggled, this, [this, pickers](bool on) {
        m_model.setAutoBackupOn(on);
        pickers->setEnabled(on);
    });
    connect(every, &QComboBox::activated, this,
            [this, every] { m_model.setAutoBackupMinutes(every->currentData().toLongLong()); });
    connect(keep, &QComboBox::activated, this,
            [this, keep] { m_model.setAutoBackupKeep(keep->currentData().toLongLong()); });
    connect(show, &QPushButton::clicked, this, [this] { m_model.showAutomaticBackups(); });

    m_fields.addRefresher([this, last, automatic, pickers, every, keep] {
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
    const auto toggle = [&](const QString& title, bool Preferences::*member, const QString& name) {
        addSwitch(card, title, name, [member](const PreferencesPageModel& m) { return m.preferences().*member; },
                  [member](PreferencesPageModel& m, bool on) { m.setFlag(member, on); });
    };
    toggle(QStringLiteral("Use relay lead-off splits as individual best times"), &Preferences::useRelayLeadOffSplits,
           QStringLiteral("leadOffSplitsSwitch"));
    toggle(QStringLiteral("Meet eligibility: show only athletes faster than the qualifying time"),
           &Preferences::showOnlyFasterThan, QStringLiteral("fasterThanSwitch"));
    toggle(QStringLiteral("Enable stroke-rate entry with splits"), &Preferences::enableStrokeRate,
           QStringLiteral("strokeRateSwitch"));

    PreferenceField table{PreferenceField::Kind::picker, QStringLiteral("Power points table"),
                          QStringLiteral("powerPointsPicker"),
                          [](const PreferencesPageModel& m) { return QVariant(int(m.preferences().powerPointsTable)); },
                          [](PreferencesPageModel& m, const QVariant& v) {
                              m.setPowerPointsTable(PowerPointsTable(v.toInt()));
                          }};
    for (const auto& [value, title] : PreferencesPageModel::powerPointsTables())
        table.choices.append({localized(title), int(value)});
    card->contentLayout()->addLayout(m_fields.labelledRow(table, card));
    QLabel* description = caption(QString(), m_zoom, card);
    description->setObjectName(QStringLiteral("powerPointsCaption"));
    card->contentLayout()->addWidget(description);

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
    for (int leg = 0; leg < 4; ++leg) {
        PreferenceField rank{PreferenceField::Kind::picker, QString(), QStringLiteral("legRankPicker%1").arg(leg + 1),
                             [leg](const PreferencesPageModel& m) { return QVariant(m.legRank(leg)); },
                             [leg](PreferencesPageModel& m, const QVariant& v) { m.setLegRank(leg, v.toLongLong()); }};
        for (qint64 value = 1; value <= 4; ++value)
            rank.choices.append({QString::number(value), value});
        rank.width = 60;
        QWidget* picker = m_fields.control(rank, card);
        picker->setAccessibleName(localized(QStringLiteral("Leg %1")).arg(leg + 1));
        orderRow->addWidget(picker);
    }
    orderRow->addWidget(caption(QStringLiteral("(2-4-3-1 = 2nd fastest leads off, fastest anchors)"), m_zoom, card));
    orderRow->addStretch(1);
    card->contentLayout()->addLayout(orderRow);

    m_fields.addRefresher([this, description, nisca, statusIcon, status, remove, note] {
        const PowerPointsTable chosen = m_model.preferences().powerPointsTable;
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
    });
    return card;
}

} // namespace qvl
