// The preferences page's General tab with its backups and best-times cards.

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

// Builds the General tab's cards from top to bottom and, through two helpers, the best-times and
// backups cards below them. Bound fields are PreferenceField descriptors pairing a read lambda and
// a write lambda over the page model; m_fields turns each into a widget. Widgets made by hand are
// wired in two directions instead: their signals write to the model, and a refresher registered
// with m_fields reads the model back into them. Cards and rows appear in the order they are added,
// so moving a statement moves what the user sees.
void PreferencesView::makeGeneralTab(QWidget* parent, QVBoxLayout* cards)
{
    using Kind = PreferenceField::Kind;
    using preferences_view::text;

    FormCard* database = addCard(cards, QStringLiteral("Database"), QString(), parent);
    // The name is read straight from the store's database record but written through the model's
    // own setter. Both lambdas take the model as an argument and capture nothing, so the
    // descriptor doesn't depend on anything local to this function.
    database->contentLayout()->addLayout(m_fields.labelledRow(
        {Kind::text, QStringLiteral("Database name (shown on reports)"), QStringLiteral("databaseNameField"),
         [](const PreferencesPageModel& m) { return QVariant(m.store().db().name); },
         [](PreferencesPageModel& m, const QVariant& v) { m.setDatabaseName(v.toString()); }},
        database, 1));

    // Without a data window the card is left out and the Display card follows the Database card
    // directly. The card is handed the address of the model's own store, not a copy of it.
    if (m_dataWindow) {
        auto* window = new DataWindowSettingsCard(m_dataWindow, &m_model.store(), parent);
        // This card is constructed directly instead of through addCard, so it has to be given the
        // page's zoom here.
        window->setZoom(m_zoom);
        cards->addWidget(window);
    }
    FormCard* display = addCard(cards, QStringLiteral("Display"),
                                QStringLiteral("How genders, courses and names are shown throughout the app and on "
                                               "reports"), parent);
    auto* form = new QFormLayout();
    display->contentLayout()->addLayout(form);
    // Makes the read and write lambdas for one enum preference from a single member pointer. The
    // value travels as an int in both directions because the pickers' choices hold ints.
    // NameCase::allCaps, for example, is read as int(NameCase::allCaps), matched against the
    // choice with that number, and cast back to NameCase when written.
    const auto choice = [](auto member) {
        using Value = std::remove_cvref_t<decltype(Preferences().*member)>;
        // The member pointer is captured by value because the returned lambdas are used long after
        // this helper has returned.
        return std::pair{[member](const PreferencesPageModel& m) { return QVariant(int(m.preferences().*member)); },
                         [member](PreferencesPageModel& m, const QVariant& v) {
                             // The inner lambda borrows v and member by reference, so it is good
                             // only for the duration of this write.
                             m.writePreferences([&](Preferences& p) { p.*member = Value(v.toInt()); });
                         }};
    };
    // The same pair for bool preferences. Spelling out the member type means that passing a
    // preference of another type here fails to compile.
    const auto flag = [](bool Preferences::*member) {
        return std::pair{[member](const PreferencesPageModel& m) { return QVariant(m.preferences().*member); },
                         [member](PreferencesPageModel& m, const QVariant& v) {
                             m.writePreferences([&](Preferences& p) { p.*member = v.toBool(); });
                         }};
    };
    const auto [genderRead, genderWrite] = choice(&Preferences::genderDesignation);
    PreferenceField gender{Kind::picker, QStringLiteral("Gender designation"), QStringLiteral("genderDesignationPicker"),
                           genderRead, genderWrite};
    // The options come from the enum's traits, so a new case appears here without an edit. The raw
    // text is converted with its explicit length and doesn't rely on a terminating zero. It is
    // shown as it stands, while the labels of the next two pickers are translated.
    for (const auto& option : EnumTraits<GenderDesignation>::cases)
        gender.choices.append({QString::fromUtf8(option.raw.data(), qsizetype(option.raw.size())), int(option.value)});
    const auto [openRead, openWrite] = choice(&Preferences::openDesignation);
    // These options are listed by hand, so a new OpenDesignation case needs a new entry here
    // before a user can pick it. The same goes for the name case picker below.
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
    // The braced list copies the four descriptors, so gender must have all its choices by this
    // point. The order in the list is the order of the rows.
    for (const PreferenceField& field : {gender, open, nameCase, stateLabel})
        form->addRow(text(field.label, m_zoom, display), m_fields.control(field, display));
    const std::pair<const char*, bool Preferences::*> toggles[] = {
        {"Show athlete age", &Preferences::showAthleteAge},
        {"Show birth date", &Preferences::showBirthDate},
        {"Show school year", &Preferences::showSchoolYear},
    };
    // The checkbox carries its own title, so the form's label column is left empty. The member
    // pointer is passed to flag by value, and the lambdas therefore keep nothing that refers to
    // the local table.
    for (const auto& [title, member] : toggles) {
        const auto [read, write] = flag(member);
        form->addRow(QString(), m_fields.control({Kind::toggle, QString::fromLatin1(title), QString(), read, write}, display));
    }
    // The time format is stored as text, so this picker's choice values are strings, not the ints
    // used by the enum pickers above.
    PreferenceField timeFormat{Kind::picker, QStringLiteral("Time format"), QStringLiteral("timeFormatPicker"),
                               [](const PreferencesPageModel& m) { return QVariant(m.timeFormat()); },
                               [](PreferencesPageModel& m, const QVariant& v) { m.setTimeFormat(v.toString()); }};
    for (const PreferencesPageModel::TextChoice& choice : PreferencesPageModel::timeFormatChoices())
        // The sample times are shown as written, never translated.
        timeFormat.choices.append(
            {choice.value == QLatin1String("auto") ? localized(choice.text) : choice.text, choice.value});
    QWidget* timeFormatPicker = m_fields.control(timeFormat, display);
    // A maximum instead of a fixed width lets the picker still shrink in a narrow page, and the
    // limit grows with the zoom.
    timeFormatPicker->setMaximumWidth(kit::zoomedPixels(320, m_zoom));
    form->addRow(text(timeFormat.label, m_zoom, display), timeFormatPicker);
    display->contentLayout()->addWidget(
        preferences_view::caption(PreferencesPageModel::timeFormatCaption(), m_zoom, display));

    cards->addWidget(makeBestTimesCard(parent));
    cards->addWidget(makeBackupsCard(parent));
}

// Builds the backups card from one bound stepper and several hand-made controls. No stored value
// is put into the hand-made controls while they are built; the refresher at the end does that, and
// the connections before it carry the user's changes to the model.
QWidget* PreferencesView::makeBackupsCard(QWidget* parent)
{
    auto* card = new FormCard(QStringLiteral("Backups"), QString(), parent);
    card->setZoom(m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);

    // Edits go to the model's step method and not to a plain setter, so the model has the last
    // word on the resulting number of days.
    PreferenceField reminder{PreferenceField::Kind::stepper, QString(), QStringLiteral("backupReminder"),
                             [](const PreferencesPageModel& m) { return QVariant(m.preferences().backupReminderDays); },
                             [](PreferencesPageModel& m, const QVariant& v) { m.stepBackupReminderDays(v.toInt()); }};
    // Only the upper limit is set here; the lower one stays at the descriptor's default.
    reminder.high = PreferencesPageModel::maximumReminderDays;
    // The caption is a function of the model and not a fixed text, because it has to change along
    // with the number of days.
    reminder.caption = [](const PreferencesPageModel& m) { return m.reminderLabel(); };
    reminder.less = QStringLiteral("Fewer days");
    reminder.more = QStringLiteral("More days");
    card->contentLayout()->addLayout(m_fields.stepperRow(reminder, card));
    auto* last = new QLabel(card);
    last->setObjectName(QStringLiteral("lastBackupLabel"));
    // Plain text keeps the label from guessing that a line with angle brackets is rich text.
    last->setTextFormat(Qt::PlainText);
    last->setFont(body);
    kit::setTextColor(last, kit::secondaryText(palette()));
    card->contentLayout()->addWidget(last);
    auto* automatic = new QCheckBox(localized(QStringLiteral("Automatic backups while you work")), card);
    automatic->setObjectName(QStringLiteral("autoBackupSwitch"));
    automatic->setFont(body);
    card->contentLayout()->addWidget(automatic);

    // Both pickers and their labels sit in one container, so a single setEnabled call on it greys
    // out all four together.
    auto* pickers = new QWidget(card);
    auto* pickerRow = new QHBoxLayout(pickers);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(kit::zoomedPixels(14, m_zoom));
    // Adds a label and its picker to the row and returns the picker for filling and connecting. It
    // captures local variables by reference, so it may be used only while the card is being built.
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
    // The number goes in twice: formatted for the user and as item data for the code. A choice of
    // 15 would read "15 min" and carry 15. The pattern is translated before the number is filled
    // in, so one translation serves every choice.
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

    // The toggled signal also fires when code changes the box, which is why the refresher blocks
    // it. The pickers are enabled or disabled right here, so they follow the click without waiting
    // for a refresh.
    connect(automatic, &QCheckBox::toggled, this, [this, pickers](bool on) {
        m_model.setAutoBackupOn(on);
        pickers->setEnabled(on);
    });
    // The activated signal is sent for a user's choice but not for setCurrentIndex, so filling the
    // picker from the model does not write back to it.
    connect(every, &QComboBox::activated, this,
            [this, every] { m_model.setAutoBackupMinutes(every->currentData().toLongLong()); });
    connect(keep, &QComboBox::activated, this,
            [this, keep] { m_model.setAutoBackupKeep(keep->currentData().toLongLong()); });
    connect(show, &QPushButton::clicked, this, [this] { m_model.showAutomaticBackups(); });

    // Brings the hand-made controls in line with the model. With the checkbox's signals blocked
    // its toggled handler does not run, so the pickers' enabled state has to be set separately
    // here.
    m_fields.addRefresher([this, last, automatic, pickers, every, keep] {
        last->setText(m_model.lastBackupLine());
        // Without this block setChecked could fire toggled and write the value just read back to
        // the model.
        const QSignalBlocker block(automatic);
        automatic->setChecked(m_model.autoBackupOn());
        pickers->setEnabled(m_model.autoBackupOn());
        // Looks an option up by its item data, not its text. If no option carries the value,
        // findData returns -1, and setCurrentIndex(-1) leaves the box blank.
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

// Builds the best-times card: three switches, the power points table, a row that matters only for
// the NISCA table, and the relay ranks. What depends on the chosen table is left empty or unset
// during building and worked out in the refresher at the end.
QWidget* PreferencesView::makeBestTimesCard(QWidget* parent)
{
    using preferences_view::caption;
    auto* card = new FormCard(QStringLiteral("Best times & entries"), QString(), parent);
    card->setZoom(m_zoom);
    const QFont body = kit::font(kit::bodySize, m_zoom);
    // Captures the card by reference for use while building, but the two model lambdas hold the
    // member pointer by value because they live on with the switch. Writes go through setFlag.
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
    // Created empty because its wording depends on the chosen table; the refresher supplies the
    // text.
    QLabel* description = caption(QString(), m_zoom, card);
    description->setObjectName(QStringLiteral("powerPointsCaption"));
    card->contentLayout()->addWidget(description);

    // Everything about the NISCA table hangs under this one widget, so hiding it removes the
    // status, both buttons and the note at once.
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
    // The stretch gives the status all the width the icon and buttons leave, and word wrap breaks
    // a longer message inside it.
    niscaRow->addWidget(status, 1);
    niscaRow->addWidget(importButton);
    niscaRow->addWidget(remove);
    niscaStack->addLayout(niscaRow);
    QLabel* note = caption(QString(), m_zoom, nisca);
    niscaStack->addWidget(note);
    card->contentLayout()->addWidget(nisca);
    // The status line, the remove button and the note are not bound fields, so the page is
    // refreshed by hand after the import. That happens whatever the outcome, since no result is
    // looked at here.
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
    // Legs count from 0 in the model and from 1 for the user: leg 0 becomes legRankPicker1 and is
    // announced as "Leg 1".
    for (int leg = 0; leg < 4; ++leg) {
        // The leg is captured by value, because the loop variable is gone by the time a picker is
        // read or changed.
        PreferenceField rank{PreferenceField::Kind::picker, QString(), QStringLiteral("legRankPicker%1").arg(leg + 1),
                             [leg](const PreferencesPageModel& m) { return QVariant(m.legRank(leg)); },
                             [leg](PreferencesPageModel& m, const QVariant& v) { m.setLegRank(leg, v.toLongLong()); }};
        // Each picker offers all four ranks, whatever the other legs hold. The values are qint64,
        // matching the toLongLong in the write.
        for (qint64 value = 1; value <= 4; ++value)
            rank.choices.append({QString::number(value), value});
        rank.width = 60;
        QWidget* picker = m_fields.control(rank, card);
        // The pickers have no label of their own, so this name is what tells a screen reader's
        // user which leg each one belongs to.
        picker->setAccessibleName(localized(QStringLiteral("Leg %1")).arg(leg + 1));
        orderRow->addWidget(picker);
    }
    // In 2-4-3-1 each position is a leg and each number a rank: leg 1 holds rank 2, so the second
    // fastest starts, and leg 4 holds rank 1, so the fastest finishes.
    orderRow->addWidget(caption(QStringLiteral("(2-4-3-1 = 2nd fastest leads off, fastest anchors)"), m_zoom, card));
    orderRow->addStretch(1);
    card->contentLayout()->addLayout(orderRow);

    // Redoes everything that depends on the table or the import state. The status is worked out
    // even while the NISCA row is hidden, so it is already right when the row appears.
    m_fields.addRefresher([this, description, nisca, statusIcon, status, remove, note] {
        const PowerPointsTable chosen = m_model.preferences().powerPointsTable;
        description->setText(PreferencesPageModel::powerPointsCaption(chosen));
        nisca->setVisible(chosen == PowerPointsTable::nisca);
        // niscaStatus reports through this flag whether its text is a warning, so it must be
        // called before the colour and the icon are chosen.
        bool warning = false;
        status->setText(m_model.niscaStatus(&warning));
        // The normal colour is taken from the palette anew at each refresh, while the warning
        // colour is fixed. Text and icon share the result, so they cannot disagree.
        const QColor colour = warning ? QColor(0xE0, 0x8A, 0x00) : kit::secondaryText(palette());
        kit::setTextColor(status, colour);
        const int side = kit::zoomedPixels(14, m_zoom);
        statusIcon->setPixmap(
            symbolIcon(warning ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("checkmark.circle"),
                       colour, colour)
                .pixmap(side, side));
        // Only an imported table can be removed; none ships to go back to.
        remove->setVisible(m_model.niscaImported());
        // The note is translated here, whereas the status above is shown exactly as the model
        // returns it.
        note->setText(localized(m_model.niscaNote()));
    });
    return card;
}

} // namespace qvl
