// The preferences page's tabs of reports, custom fields, course conversion,
// training, age-up, defaults, meets and diving, and folders and fees.

#include "views/setup/preferences/preferences_view.h"

#include "views/setup/preferences/preferences_view_labels.h"

#include "model/course_conversion.h"
#include "model/dates.h"
#include "model/localization.h"
#include "model/ncaa_division.h"
#include "model/team_type_names.h"
#include "store/store_face.h"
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

// Builds the report header card: two header lines and, below them, the official statement. Like
// the other tab builders here it describes each field with a PreferenceField, a read lambda and a
// write lambda over the page model, and lets m_fields make the widget. Controls made by hand are
// instead connected to the model and kept current by a refresher. All of them add their cards in
// the order the user sees them.
void PreferencesView::makeReportsTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    FormCard* card = addCard(cards, QStringLiteral("Report headers"),
                              QStringLiteral("Two header lines printed at the top of every report"), parent);
    // Makes the read half for a text preference from its member pointer. The write halves are
    // spelled out field by field because each of these preferences has its own setter in the
    // model.
    const auto text = [](QString Preferences::*member) {
        return [member](const PreferencesPageModel& m) { return QVariant(m.preferences().*member); };
    };
    const PreferenceField header1{Kind::text, QStringLiteral("Header line 1 (team or program name)"),
                                  QStringLiteral("reportHeader1Field"), text(&Preferences::reportHeader1),
                                  [](PreferencesPageModel& m, const QVariant& v) { m.setReportHeader1(v.toString()); }};
    PreferenceField header2{Kind::text, QStringLiteral("Header line 2"), QStringLiteral("reportHeader2Field"),
                            text(&Preferences::reportHeader2),
                            [](PreferencesPageModel& m, const QVariant& v) { m.setReportHeader2(v.toString()); }};
    // The label is empty because the caption added just above the box serves as its title.
    const PreferenceField statement{
        Kind::longText, QString(), QStringLiteral("officialStatementField"), text(&Preferences::officialStatement),
        [](PreferencesPageModel& m, const QVariant& v) { m.setOfficialStatement(v.toString()); }};
    // header1 is const, so a copy is made on which the placeholder flag can be set. Neither header
    // line gets a label widget beside it; the flag is set instead.
    PreferenceField first = header1;
    first.placeholder = true;
    header2.placeholder = true;
    card->contentLayout()->addWidget(m_fields.control(first, card));
    card->contentLayout()->addWidget(m_fields.control(header2, card));
    // Must be added between the second header line and the statement, since it is the statement's
    // only heading.
    card->contentLayout()->addWidget(
        preferences_view::caption(QStringLiteral("Official statement (printed under meet entry reports)"), m_zoom, card));
    card->contentLayout()->addWidget(m_fields.control(statement, card));
}

// Builds one text field for each custom field position. The model counts positions from 0, the
// object names from 1, so position 0 becomes customFieldName1.
void PreferencesView::makeCustomFieldsTab(QWidget* parent, QVBoxLayout* cards)
{
    // The subtitle spells out the number of fields, while the loop below takes it from
    // customFieldCount; a change to the constant needs a change to this wording too.
    FormCard* card = addCard(cards, QStringLiteral("Custom athlete field names"),
                              QStringLiteral("Eight free-form fields in the Custom fields card of the athlete editor"), parent);
    for (int position = 0; position < PreferencesPageModel::customFieldCount; ++position) {
        // The position is captured by value so that each field goes on reading and writing its own
        // name after the loop has ended.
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

// Builds the choice of conversion set and, in a second card, the age-group parameters. Most of
// that card is number fields bound by pointers to AgeGroupConversion members, so a new parameter
// takes little more than a label and one call to numberField.
void PreferencesView::makeConversionTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    using preferences_view::text;
    FormCard* setCard = addCard(cards, QStringLiteral("Course conversion set"),
                                QStringLiteral("Used whenever a time from one course is shown, ranked or entered in "
                                               "another course"), parent);
    // The set travels as an int both ways, because the choices appended below hold int(choice).
    PreferenceField set{Kind::picker, QStringLiteral("Conversion"), QStringLiteral("conversionSetPicker"),
                        [](const PreferencesPageModel& m) { return QVariant(int(m.conversionSet())); },
                        [](PreferencesPageModel& m, const QVariant& v) { m.setConversionSet(ConversionSet(v.toInt())); }};
    for (ConversionSet choice : PreferencesPageModel::conversionSets())
        set.choices.append({localized(conversionSetName(choice)), int(choice)});
    setCard->contentLayout()->addLayout(m_fields.labelledRow(set, setCard));
    setCard->contentLayout()->addWidget(
        preferences_view::caption(PreferencesPageModel::conversionCaption(), m_zoom, setCard));

    FormCard* parameters = addCard(cards, QStringLiteral("Age-group conversion parameters"), QString(), parent);
    // Makes a number field for one member of the conversion parameters nested in the preferences.
    // The field has two ways to write: typed text goes to setAgeGroupParameterText with the user's
    // locale, and a ready number goes through storeNumber. The text setter's result is
    // deliberately dropped.
    const auto numberField = [this, parameters](double AgeGroupConversion::*member, double width, const char* name) {
        PreferenceField number{Kind::decimal, QString(), QLatin1String(name),
                               [member](const PreferencesPageModel& m) {
                                   // Hands over the double itself and not a formatted text, unlike
                                   // the fee fields in the folders and fees tab, which read as
                                   // currency text.
                                   return QVariant(m.preferences().ageGroupConversion.*member);
                               },
                               [member](PreferencesPageModel& m, const QVariant& v) {
                                   (void)m.setAgeGroupParameterText(member, v.toString(), QLocale());
                               }};
        // Stores a number directly, with no detour through text, so neither the locale's decimal
        // sign nor rounding for display can alter it.
        number.storeNumber = [member](PreferencesPageModel& m, double value) { m.setAgeGroupParameter(member, value); };
        number.width = width;
        return m_fields.control(number, parameters);
    };
    // Starts a new line in the parameters card. The layout is added to the card before it is
    // filled, so lines appear in the order of the calls to row, and the card's layout takes
    // ownership at once.
    const auto row = [parameters]() {
        auto* line = new QHBoxLayout();
        parameters->contentLayout()->addLayout(line);
        return line;
    };
    QHBoxLayout* yards = row();
    yards->addWidget(text(QStringLiteral("Yards ↔ SC meters factor"), m_zoom, parameters));
    yards->addWidget(numberField(&AgeGroupConversion::yardsToSCM, 80, "yardsToSCMField"));
    yards->addStretch(1);
    // Has to stand between the two calls to row around it, because the switch is added to the same
    // card and should appear directly above the turn values it governs.
    addSwitch(parameters, QStringLiteral("SC meters ↔ LC meters using turn values (else straight factor)"),
              QStringLiteral("useTurnValuesSwitch"),
              [](const PreferencesPageModel& m) { return m.preferences().ageGroupConversion.useTurnValues; },
              &PreferencesPageModel::setUseTurnValues);
    QHBoxLayout* turnRow = row();
    turnRow->addWidget(text(QStringLiteral("Turn values (sec/turn):"), m_zoom, parameters));
    // Each entry holds the label, the member and the object name of one turn value. The order here
    // is the order from left to right.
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
    // Three distance pairs share this line, each label directly followed by its field, so an
    // insertion must keep label and field together.
    QHBoxLayout* distance = row();
    distance->addWidget(text(QStringLiteral("Long-distance factors: 500y↔400m"), m_zoom, parameters));
    distance->addWidget(numberField(&AgeGroupConversion::ld500to400, 60, "ld500to400Field"));
    distance->addWidget(text(QStringLiteral("1000y↔800m"), m_zoom, parameters));
    distance->addWidget(numberField(&AgeGroupConversion::ld1000to800, 60, "ld1000to800Field"));
    distance->addWidget(text(QStringLiteral("1650y↔1500m"), m_zoom, parameters));
    distance->addWidget(numberField(&AgeGroupConversion::ld1650to1500, 60, "ld1650to1500Field"));
    distance->addStretch(1);
}

// Builds the attendance, practice calendar and stopwatch cards. All controls here are bound fields
// or switches, so this tab needs no refresher of its own.
void PreferencesView::makeTrainingTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;

    FormCard* attendance = addCard(cards, QStringLiteral("Attendance"), QString(), parent);
    // The descriptor is filled by position: kind, label, object name, read, write, choices. The
    // session travels as an int and is cast back to AttendanceSession when written.
    attendance->contentLayout()->addLayout(m_fields.labelledRow(
        {Kind::picker, QStringLiteral("Default session for a new day"), QStringLiteral("attendanceSessionPicker"),
         [](const PreferencesPageModel& m) { return QVariant(int(m.attendanceDefaultSession())); },
         [](PreferencesPageModel& m, const QVariant& v) { m.setAttendanceDefaultSession(AttendanceSession(v.toInt())); },
         {{localized(QStringLiteral("AM")), int(AttendanceSession::am)},
          {localized(QStringLiteral("PM")), int(AttendanceSession::pm)}}},
        attendance));
    // The read and write are given as pointers to model methods. addSwitch takes these as well as
    // lambdas, which are used where the model has no getter for the flag alone.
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
    // The same string is label and stored value. It is not translated, so what the picker shows is
    // exactly what is written.
    for (const QString& option : PreferencesPageModel::trainingLevels())
        level.choices.append({option, option});
    practice->contentLayout()->addLayout(m_fields.labelledRow(level, practice));
    // The stepper is bounded on both sides by the model's constants, so the limits are changed
    // there and not here. Edits go to the model's step method, not to a plain setter.
    PreferenceField length{Kind::stepper, QString(), QStringLiteral("practiceLength"),
                           [](const PreferencesPageModel& m) { return QVariant(m.practiceDefaultMinutes()); },
                           [](PreferencesPageModel& m, const QVariant& v) { m.stepPracticeMinutes(v.toInt()); }};
    length.low = PreferencesPageModel::minimumPracticeMinutes;
    length.high = PreferencesPageModel::maximumPracticeMinutes;
    // Read from the model on demand, since the text has to follow the number of minutes, and
    // translated here.
    length.caption = [](const PreferencesPageModel& m) { return localized(m.practiceLengthLabel()); };
    length.less = QStringLiteral("Shorter");
    length.more = QStringLiteral("Longer");
    practice->contentLayout()->addLayout(m_fields.stepperRow(length, practice));
    PreferenceField course{Kind::picker, QStringLiteral("Practice course"), QStringLiteral("practiceCoursePicker"),
                           [](const PreferencesPageModel& m) { return QVariant(int(m.practiceCourse())); },
                           [](PreferencesPageModel& m, const QVariant& v) { m.setPracticeCourse(Course(v.toInt())); }};
    // These three courses are the only ones offered, in this order. The label comes from
    // coursePickerOption, and the value is that option's own course as an int, so the two cannot
    // drift apart.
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

// Builds the system age-up date with its button, and the default for new meets. The two date
// controls are made by hand: their signals write to the model, and the refresher at the end fills
// them from it under blocked signals so that the two directions do not feed each other.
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
    // dateChanged fires for changes made by code as well as by the user, so every setDate on this
    // control that merely shows a stored value must block its signals, as the refresher does.
    connect(date, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        // The day chosen, at the time of day the stored date carries.
        const QDateTime stored = m_model.preferences().systemAgeUpDate.toLocalTime();
        // QDateTime built from a date and a time is in local time, hence the conversion of the
        // stored value first. A stored 08:30 local stays 08:30 on the new day; when there is no
        // valid stored date, noon is used.
        m_model.setSystemAgeUpDate(QDateTime(day, stored.isValid() ? stored.time() : QTime(12, 0)));
    });
    connect(ageUp, &QPushButton::clicked, this, [this] { m_model.ageUpAllAthletesNow(); });

    FormCard* meet = addCard(cards, QStringLiteral("Meet age-up default"),
                              QStringLiteral("Used when a new meet is created; each meet can override it"), parent);
    // The mode is an enum carried as an int, with a setter of its own in the model. It also
    // matters to the date picker below, whose visibility is asked of the model at each refresh.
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
    // The optional is passed on untouched, so an empty one reaches the model as no date and is not
    // replaced by a default here.
    connect(specific, &OptionalDatePicker::dateEdited, this,
            [this](const std::optional<QDateTime>& day) { m_model.setMeetAgeUpDate(day); });

    // Fills both date controls from the model. No date is set on either while the tab is built, so
    // what they show comes from here.
    m_fields.addRefresher([this, date, specific] {
        const Preferences& p = m_model.preferences();
        // Converted to local time before the day is taken, because one moment can fall on
        // different days in UTC and locally. The write above also works in local time, so a chosen
        // day reads back as the same day.
        const QDate day = p.systemAgeUpDate.toLocalTime().date();
        // A focused field is left alone, so a refresh cannot overwrite a date that is half typed.
        // An equal date is skipped as well, which spares the control a needless reset.
        if (!date->hasFocus() && date->date() != day) {
            // Without this, showing the stored day would count as a change and be written back to
            // the model.
            const QSignalBlocker dateBlock(date);
            date->setDate(day);
        }
        // The specific date is shown or hidden as the model decides, but its value is set below in
        // either case, so it is current when the picker appears.
        specific->setVisible(m_model.showsMeetAgeUpDate());
        // Keeps the setDate below from being reported as an edit by the user.
        const QSignalBlocker specificBlock(specific);
        specific->setDate(p.meetAgeUpDate);
    });
}

// Builds the defaults for new records: a form of pickers and text fields, then a stepper for the
// lanes. Two generic helpers, read and write, serve enum and text members alike, so most fields
// need only a member pointer.
void PreferencesView::makeDefaultsTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    FormCard* card = addCard(cards, QStringLiteral("Defaults for new teams, athletes and meets"), QString(), parent);
    auto* form = new QFormLayout();
    card->contentLayout()->addLayout(form);
    // Makes the write half for a member of any type. An enum is rebuilt from its int; any other
    // type is taken from the variant as that type. The type is worked out from the member, so the
    // caller doesn't name it.
    const auto write = [](auto member) {
        return [member](PreferencesPageModel& m, const QVariant& v) {
            m.writePreferences([&](Preferences& p) {
                using Value = std::remove_reference_t<decltype(p.*member)>;
                // Decided at compile time for each member type, so the branch that does not fit,
                // such as casting an int to a QString, is never instantiated.
                if constexpr (std::is_enum_v<Value>)
                    p.*member = Value(v.toInt());
                else
                    p.*member = v.value<Value>();
            });
        };
    };
    // The counterpart of write. Both must agree on the form of the value: enums are ints here, in
    // write and in the pickers' choices, otherwise a stored value would match no option.
    const auto read = [](auto member) {
        return [member](const PreferencesPageModel& m) {
            const auto& value = m.preferences().*member;
            // value is a const reference, and a reference type is never an enum to is_enum_v, so
            // both const and the reference are stripped before the test.
            if constexpr (std::is_enum_v<std::remove_cvref_t<decltype(value)>>)
                return QVariant(int(value));
            else
                return QVariant(value);
        };
    };
    PreferenceField teamType{Kind::picker, QStringLiteral("Team type"), QStringLiteral("defaultTeamTypePicker"),
                             read(&Preferences::defaultTeamType), write(&Preferences::defaultTeamType)};
    // The label is translated and the value is the enum's int, the form read returns for this
    // member.
    for (TeamType type : PreferencesPageModel::teamTypes())
        teamType.choices.append({localized(teamTypeDisplayName(type)), int(type)});
    PreferenceField registration{Kind::picker, QStringLiteral("Registration"),
                                 QStringLiteral("defaultRegistrationPicker"), read(&Preferences::defaultRegistration),
                                 write(&Preferences::defaultRegistration)};
    for (RegistrationType type : PreferencesPageModel::registrationTypes())
        registration.choices.append({localized(registrationTypeDisplayName(type)), int(type)});
    PreferenceField lsc{Kind::picker, QStringLiteral("LSC"), QStringLiteral("defaultLSCPicker"),
                        read(&Preferences::defaultLSC), write(&Preferences::defaultLSC)};
    // Only a choice with an empty value has its label translated; the others show their text as it
    // stands. The stored value is never translated, so it does not depend on the language in use.
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::lscChoices())
        lsc.choices.append({choice.value.isEmpty() ? localized(choice.text) : choice.text, choice.value});
    PreferenceField state{Kind::picker, QStringLiteral("State"), QStringLiteral("defaultStatePicker"),
                          read(&Preferences::defaultState), write(&Preferences::defaultState)};
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::stateChoices())
        state.choices.append({choice.text, choice.value});
    // The array copies the pickers, so their choices must be complete before this point; anything
    // appended later would not reach the form. The order here is the order of the rows.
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
    // The generic read works here, but the write does not use its counterpart: changes go to the
    // model's step method, and the limits come from the model's constants.
    PreferenceField lanes{Kind::stepper, QString(), QStringLiteral("defaultLanes"), read(&Preferences::defaultLanes),
                          [](PreferencesPageModel& m, const QVariant& v) { m.stepDefaultLanes(v.toInt()); }};
    lanes.low = PreferencesPageModel::minimumLanes;
    lanes.high = PreferencesPageModel::maximumLanes;
    lanes.caption = [](const PreferencesPageModel& m) { return m.defaultLanesLabel(); };
    lanes.less = QStringLiteral("Fewer lanes");
    lanes.more = QStringLiteral("More lanes");
    // Goes into the card's layout below the form and not into a form row, as the stepper has its
    // own caption and needs no label column.
    card->contentLayout()->addLayout(m_fields.stepperRow(lanes, card));
}

// Builds the cards for age groups, scoring, NCAA standards, diving and file exchange. Most are a
// single picker; the age-group card adds two lines of text that depend on the chosen system.
void PreferencesView::makeMeetsAndDivingTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    using preferences_view::caption;
    using preferences_view::text;
    // Shortens addCard for this tab. It captures cards and parent by reference, so it is for use
    // during building only and must not be stored in a connection.
    const auto card = [&](const QString& title, const QString& subtitle) {
        return addCard(cards, title, subtitle, parent);
    };

    FormCard* systems = card(QStringLiteral("Age-group system for new meets"),
                             QStringLiteral("Each meet can change its system on the meet's Age Groups tab"));
    addTextPicker(systems, QStringLiteral("System"), QStringLiteral("ageGroupSystemPicker"),
                  &PreferencesPageModel::shownAgeGroupSystemID, &PreferencesPageModel::setDefaultAgeGroupSystemID,
                  PreferencesPageModel::ageGroupSystemChoices(), false);
    // Both captions start empty, because their texts describe the system currently chosen; the
    // refresher below fills them from the model.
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
    // The scoring format may be unset, which an invalid QVariant stands for throughout: the read
    // returns one for an empty optional, the choice without a format carries one, and the write
    // turns it back into an empty optional.
    PreferenceField format{Kind::picker, QStringLiteral("Scoring format"), QStringLiteral("scoringFormatPicker"),
                           [](const PreferencesPageModel& m) {
                               const std::optional<ScoringFormat>& chosen = m.preferences().defaultScoringFormat;
                               return chosen ? QVariant(int(*chosen)) : QVariant();
                           },
                           [](PreferencesPageModel& m, const QVariant& v) {
                               // isValid has to be tested first, because toInt on an invalid
                               // variant gives 0, which would be stored as the format numbered 0
                               // instead of as no choice.
                               m.setDefaultScoringFormat(v.isValid() ? std::optional(ScoringFormat(v.toInt()))
                                                                     : std::nullopt);
                           }};
    // Labels of actual formats are shown as they stand; only the entry without a format is
    // translated. Its invalid variant is what the read yields when nothing is chosen.
    for (const auto& [value, label] : PreferencesPageModel::scoringChoices())
        format.choices.append({value ? label : localized(label), value ? QVariant(int(*value)) : QVariant()});
    scoring->contentLayout()->addLayout(m_fields.labelledRow(format, scoring, 1));

    FormCard* ncaa = card(QStringLiteral("NCAA standards"),
                          QStringLiteral("The division Performance ▸ NCAA Standards opens on (saved with this database)"));
    PreferenceField division{Kind::picker, QStringLiteral("Default division"), QStringLiteral("ncaaDivisionPicker"),
                             [](const PreferencesPageModel& m) { return QVariant(int(m.ncaaDivision())); },
                             [](PreferencesPageModel& m, const QVariant& v) { m.setNCAADivision(NCAADivision(v.toInt())); }};
    // The divisions are listed by hand, in the order shown. The title is translated, while the
    // value stays the enum's int.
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
    // A folder can be set in two ways: text in the field goes through the write lambda, and the
    // row's action asks the model to let the user choose. The action captures this and so reaches
    // the page's model directly.
    exchange->contentLayout()->addLayout(m_fields.folderRow(
        {Kind::text, QStringLiteral("Exchange folder"), QStringLiteral("exchangeFolderField"),
         [](const PreferencesPageModel& m) { return QVariant(m.exchangeFolder()); },
         [](PreferencesPageModel& m, const QVariant& v) { m.setExchangeFolder(v.toString()); }},
        [this] { m_model.chooseExchangeFolder(); }, QStringLiteral("chooseExchangeFolderButton"), exchange));
    exchange->contentLayout()->addWidget(caption(PreferencesPageModel::exchangeCaption(), m_zoom, exchange));
}

// Builds four folder rows bound by member pointers, and a row with the two registration fees,
// which are shown and entered as currency text.
void PreferencesView::makeFoldersAndFeesTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;

    // A blank folder does not mean no panel: backups go to their default
    // folder, and a panel opens where the last file of its kind was.
    FormCard* folders = addCard(cards, QStringLiteral("Folders"),
                                QStringLiteral("Where backups are written and the save and open panels start. Blank: "
                                               "backups go to Quorvel Backups in Documents, and each panel starts "
                                               "where the last file of its kind was"), parent);
    // Adding a folder means adding one entry here: the title is used as the label, as part of the
    // object name and for the chooser, and the member ties it to the stored path.
    const std::pair<const char*, QString Preferences::*> rows[] = {
        {"Backups", &Preferences::backupDirectory},
        {"Exports", &Preferences::exportDirectory},
        {"Imports", &Preferences::importDirectory},
        {"Report exports", &Preferences::reportExportDirectory},
    };
    for (const auto& [title, member] : rows) {
        const QString label = QString::fromLatin1(title);
        // A plain copy of the pointer for the lambdas below to capture by value. They run long
        // after the loop, when the entry it came from no longer exists.
        QString Preferences::*bound = member;
        // The object name is built from the untranslated title, for example "folder Backups", so
        // it stays the same in every language. The title given to the chooser is translated only
        // when the action runs.
        folders->contentLayout()->addLayout(m_fields.folderRow(
            {Kind::text, label, QStringLiteral("folder ") + label,
             [bound](const PreferencesPageModel& m) { return QVariant(m.preferences().*bound); },
             [bound](PreferencesPageModel& m, const QVariant& v) { m.setFolder(bound, v.toString()); }},
            [this, bound, label] { m_model.chooseFolder(bound, localized(label)); }, QString(), folders));
    }

    FormCard* fees = addCard(cards, QStringLiteral("LSC registration fees"), QString(), parent);
    auto* feeRow = new QHBoxLayout();
    // Adds one labelled fee to the row. Its value is text in both directions: currencyText formats
    // the stored number, and setFeeText parses what was typed. Both use the default locale at the
    // time of the call, so an amount shown with a decimal comma is also read back with one. The
    // result of setFeeText is deliberately dropped.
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
        // The field is placed in a plain row and not through labelledRow, so label and field are
        // tied together by hand.
        caption->setBuddy(edit);
        feeRow->addWidget(caption);
        feeRow->addWidget(edit);
    };
    fee(QStringLiteral("Registration fee"), &Preferences::lscRegistrationFee, QStringLiteral("registrationFeeField"));
    fee(QStringLiteral("Seasonal fee"), &Preferences::lscSeasonalFee, QStringLiteral("seasonalFeeField"));
    // Takes up the remaining width, so the two fees stay together at the left.
    feeRow->addStretch(1);
    fees->contentLayout()->addLayout(feeRow);
    // No page prints registration texts, so who checks are payable to and
    // where registrations go are not offered here; values a database already
    // holds stay in it untouched.
}

} // namespace qvl
