/*
 * Builds the dialog that imports a meet events file into a new or an existing meet, and connects
 * it to its model. The constructor lays the widgets out once from the parsed file, connects their
 * signals and then lets the model choose its starting state. From then on control runs in a
 * circle: a widget calls a model setter, the model emits `changed`, and `refresh` writes the
 * model's state back into the widgets. Importing emits the report first and closes the dialog
 * after it. The hooks at the end split the work in two, with the file parsed into a request and
 * the dialog shown later from that request.
 */
#include "views/database/import_meet_events_sheet.h"

#include "io/dsv_entries_import.h"
#include "io/import/meet_events_file.h"
#include "model/localization.h"
#include "store/store_face.h"
#include "ui/alerts.h"
#include "ui/data_window_store.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/windowed_meet_picker.h"
#include "ui/zoom_environment.h"
#include "ui/zoomed_font.h"
#include "ui/zoomed_modifiers.h"
#include "views/database/import_page_model.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qvl {

namespace import_meet_events_sheet {
namespace {

// Small wrapping text for rows, notes and hints. Much of it comes from the imported file, so the
// format is plain text: markup in a name or note shows as typed instead of being interpreted.
QLabel* caption(const QString& text, QWidget* parent, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ZFont font = ZFont::textStyle(TextStyle::caption);
    font.size = 10;
    font.base.setPointSizeF(10);
    ZoomedFont::apply(label, font);
    kit::setTextColor(label, color);
    return label;
}

// Each row has a layout of its own, so nothing lines the rows up except the widths given to the
// number (34 before zoom) and the session (74). The stretch takes the spare room and pushes rounds
// and session to the right. Number 12 with letter "A" reads "12A".
QWidget* eventRow(const MeetEventsImportSheetModel& model, const MeetEvent& event, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QColor primary = row->palette().color(QPalette::WindowText);
    const QColor secondary = kit::secondaryText(row->palette());
    QLabel* number = caption(QString::number(event.number) + event.letter, row, primary);
    // `caption` turns wrapping on; the labels of a row turn it off again so that each event stays
    // one line high.
    number->setWordWrap(false);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ZoomedFrame::apply(number, 34, std::nullopt);
    QLabel* title = caption(model.eventTitle(event), row, primary);
    title->setWordWrap(false);
    QLabel* rounds = caption(MeetEventsImportSheetModel::roundsLabel(event.rounds), row, secondary);
    rounds->setWordWrap(false);
    // A session of 0 or less gives an empty text, but the label stays in the row and keeps the
    // rounds of all rows aligned.
    QLabel* session = caption(MeetEventsImportSheetModel::sessionLabel(event.session), row, secondary);
    session->setWordWrap(false);
    ZoomedFrame::apply(session, 74, std::nullopt);
    line->addWidget(number);
    line->addWidget(title);
    line->addStretch(1);
    line->addWidget(rounds);
    line->addWidget(session);
    return row;
}

} // namespace
} // namespace import_meet_events_sheet

// The request is moved into the model, so the code below reads the file through the model and not
// from the parameter.
MeetEventsImportSheet::MeetEventsImportSheet(StoreFace& store, PageNavigation& navigation,
                                             DataWindowStore* dataWindow, MeetEventsImportRequest request,
                                             QWidget* parent)
    : QDialog(parent), m_store(store), m_model(store, navigation, std::move(request))
{
    setObjectName(QStringLiteral("meetEventsImportSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Import meet events")));
    // The width is fixed here for the life of the sheet, which leaves `refresh` only the height to
    // work out.
    setFixedWidth(kit::zoomedPixels(640, ZoomEnvironment::zoom(parent ? parent : this)));
    ZoomedDefaultPadding::apply(this);

    const QColor secondary = kit::secondaryText(palette());
    const QColor amber = kit::warning(palette());
    const MeetEventsFile& file = m_model.file();

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(10);
    // The sheet grows with what it shows (the preview, the warning) and is
    // never squeezed below it.
    stack->setSizeConstraint(QLayout::SetMinimumSize);
    auto* heading = new QLabel(localized(QStringLiteral("Import meet events")), this);
    // As in `caption`, the size goes into both the ZFont and its base QFont, and here the weight
    // does too; change them together.
    ZFont headline = ZFont::textStyle(TextStyle::headline);
    headline.size = 13;
    headline.base.setPointSizeF(13);
    headline.weight = QFont::Bold;
    headline.base.setWeight(QFont::Bold);
    ZoomedFont::apply(heading, headline);
    stack->addWidget(heading);
    stack->addWidget(import_meet_events_sheet::caption(m_model.fileName() + QStringLiteral(" \u00b7 ") + file.source,
                                                       this, secondary));

    auto* programCard = new FormCard(file.name.isEmpty() ? QStringLiteral("Meet") : file.name, m_model.meetLine(), this);
    auto* counts = new QLabel(file.summary(), programCard);
    counts->setTextFormat(Qt::PlainText);
    QFont medium = counts->font();
    medium.setWeight(QFont::Medium);
    counts->setFont(medium);
    programCard->contentLayout()->addWidget(counts);
    auto* scroll = new QScrollArea(programCard);
    scroll->setObjectName(QStringLiteral("fileEvents"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The events scroll inside a set height. `refresh` sizes the window to its content, so without
    // this a long program would make the sheet as tall as its list.
    ZoomedFrame::apply(scroll, std::nullopt, 190);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    for (const MeetEvent& event : file.events)
        rows->addWidget(import_meet_events_sheet::eventRow(m_model, event, list));
    // Takes the spare height when the file has few events, so the rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    programCard->contentLayout()->addWidget(scroll);
    // The same notes go into the report and the import log as exceptions; showing them here lets
    // the user see them before importing.
    for (const QString& note : file.notes)
        programCard->contentLayout()->addWidget(import_meet_events_sheet::caption(note, programCard, amber));
    stack->addWidget(programCard);

    auto* intoCard = new FormCard(QStringLiteral("Import into"), QString(), this);
    m_new = new QRadioButton(localized(QStringLiteral("A new meet")), intoCard);
    m_existing = new QRadioButton(localized(QStringLiteral("An existing meet")), intoCard);
    auto* group = new QButtonGroup(this);
    group->addButton(m_new);
    group->addButton(m_existing);
    intoCard->contentLayout()->addWidget(m_new);
    intoCard->contentLayout()->addWidget(m_existing);
    // Holds everything that matters only for an existing meet, so that `refresh` can show or hide
    // it all with one call.
    m_existingBox = new QWidget(intoCard);
    auto* existingLayout = new QVBoxLayout(m_existingBox);
    existingLayout->setContentsMargins(0, 0, 0, 0);
    m_meetPicker = new WindowedMeetPicker(dataWindow, localized(QStringLiteral("Meet")),
                                          localized(QStringLiteral("Choose\u2026")), true, m_existingBox);
    // The meets are handed over once, during construction; `refresh` only moves the selection.
    m_meetPicker->setMeets(store.db().meets);
    existingLayout->addWidget(m_meetPicker);
    auto* matchedRow = new QHBoxLayout;
    matchedRow->addWidget(new QLabel(localized(QStringLiteral("Events already in the meet")), m_existingBox));
    m_matched = new QComboBox(m_existingBox);
    // The item data carries the answer for the model, while `refresh` goes by position: index 0
    // must stay "update" and index 1 "leave".
    m_matched->addItem(localized(QStringLiteral("Update from the file (entries are kept)")), true);
    m_matched->addItem(localized(QStringLiteral("Leave as they are")), false);
    matchedRow->addWidget(m_matched);
    matchedRow->addStretch(1);
    existingLayout->addLayout(matchedRow);
    m_remove = new QCheckBox(localized(QStringLiteral("Remove the meet's entry events that aren't in the file")),
                             m_existingBox);
    existingLayout->addWidget(m_remove);
    m_preview = import_meet_events_sheet::caption(QString(), m_existingBox, secondary);
    m_preview->setObjectName(QStringLiteral("preview"));
    existingLayout->addWidget(m_preview);
    intoCard->contentLayout()->addWidget(m_existingBox);
    m_duplicate = import_meet_events_sheet::caption(QString(), intoCard, amber);
    m_duplicate->setObjectName(QStringLiteral("duplicateWarning"));
    intoCard->contentLayout()->addWidget(m_duplicate);
    stack->addWidget(intoCard);

    // The card is built only when the file has an entry list. Without one `m_entriesTeam` stays
    // null, and `refresh` tests for that.
    if (const std::optional<dsv::Document> entries = m_model.entriesDocument()) {
        auto* entriesCard = new FormCard(QStringLiteral("Entries in the file"),
                                         DSVEntriesImport::clubLabel(*entries), this);
        entriesCard->setObjectName(QStringLiteral("entriesCard"));
        auto* contents = new QLabel(DSVEntriesImport::contentsText(*entries), entriesCard);
        contents->setTextFormat(Qt::PlainText);
        contents->setFont(medium);
        entriesCard->contentLayout()->addWidget(contents);
        auto* teamRow = new QHBoxLayout;
        teamRow->addWidget(new QLabel(localized(QStringLiteral("Import the entries for")), entriesCard));
        m_entriesTeam = new QComboBox(entriesCard);
        m_entriesTeam->setObjectName(QStringLiteral("entriesTeamPicker"));
        // The row for not importing entries has no id and gets an invalid QVariant, which the
        // handler below turns back into "no team".
        for (const TeamPickerRow& row : m_model.entriesTeamRows())
            m_entriesTeam->addItem(row.text, row.id ? QVariant::fromValue(*row.id) : QVariant());
        m_entriesTeam->setMaximumWidth(kit::zoomedPixels(440, ZoomEnvironment::zoom(this)));
        teamRow->addWidget(m_entriesTeam, 1);
        entriesCard->contentLayout()->addLayout(teamRow);
        // The warning depends on the file and the teams in the database, not on the team picked
        // here, so it is set once and `refresh` leaves it alone.
        if (const std::optional<QString> warning = m_model.unmatchedClubWarning()) {
            QLabel* unmatched = import_meet_events_sheet::caption(localized(*warning), entriesCard, amber);
            unmatched->setObjectName(QStringLiteral("unmatchedClub"));
            entriesCard->contentLayout()->addWidget(unmatched);
        }
        entriesCard->contentLayout()->addWidget(import_meet_events_sheet::caption(
            localized(QStringLiteral("Swimmers are matched by DSV-ID (registration ID), else by name and birth "
                                     "year; new ones join the team. Seed times are in the meet's course (25 m "
                                     "or 50 m); relays come with the swimmers the file names.")),
            entriesCard, secondary));
        connect(m_entriesTeam, &QComboBox::activated, this, [this](int index) {
            const QVariant id = m_entriesTeam->itemData(index);
            m_model.setEntriesTeamID(id.isValid() ? std::optional<QUuid>(id.value<QUuid>()) : std::nullopt);
        });
        stack->addWidget(entriesCard);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take the
    // Return key from Import.
    cancel->setAutoDefault(false);
    m_import = new QPushButton(localized(QStringLiteral("Import")), this);
    m_import->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_import);
    stack->addLayout(buttons);

    // `runImport` passes on whatever function is set when it runs. A replacement must be callable,
    // since the model calls it without testing for an empty one.
    confirm = [](const MeetEventsImportSheetModel::Question& q) {
        return runConfirmAlert(q.message, q.informativeText, localized(QStringLiteral("Remove")));
    };

    // One click makes both radio buttons emit `toggled`, one off and one on. Only the one turned
    // on reaches the model, so a click is a single change.
    connect(m_new, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model.setToExisting(false);
    });
    connect(m_existing, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_model.setToExisting(true);
    });
    connect(m_meetPicker, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& id) { m_model.setMeetID(id); });
    // `activated` comes only from the user's own choice, not from `setCurrentIndex`. That is why
    // `refresh` can set this box without blocking its signals.
    connect(m_matched, &QComboBox::activated, this,
            [this](int index) { m_model.setUpdateMatched(m_matched->itemData(index).toBool()); });
    connect(m_remove, &QCheckBox::toggled, this, [this](bool on) { m_model.setRemoveMissing(on); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &MeetEventsImportSheet::runImport);
    connect(&m_model, &MeetEventsImportSheetModel::changed, this, &MeetEventsImportSheet::refresh);

    // `prepare` emits `changed`, which runs `refresh` at once, so every widget `refresh` touches
    // has to exist and be connected by this point.
    m_model.prepare();
    refresh();
}

// Copies the model's state into the widgets and changes nothing in the model, so it can run after
// any change, however often.
void MeetEventsImportSheet::refresh()
{
    // `setChecked` emits `toggled` when the state changes, which would call the model's setters in
    // the middle of a refresh. The blockers hold until the function returns.
    const QSignalBlocker blockNew(m_new);
    const QSignalBlocker blockExisting(m_existing);
    const QSignalBlocker blockRemove(m_remove);
    // An exclusive group ignores a request to uncheck its checked button. The choice is therefore
    // moved by whichever of these two calls passes true, and both are needed to cover both
    // directions.
    m_new->setChecked(!m_model.toExisting());
    m_existing->setChecked(m_model.toExisting());
    m_existingBox->setVisible(m_model.toExisting());
    // The picker's signals are not blocked, so it is set only when it differs. A choice that came
    // from the picker itself is not written back to it.
    if (m_meetPicker->selection() != m_model.meetID())
        m_meetPicker->setSelection(m_model.meetID());
    m_matched->setCurrentIndex(m_model.updateMatched() ? 0 : 1);
    m_remove->setChecked(m_model.removeMissing());
    const std::optional<QString> preview = m_model.previewText();
    m_preview->setText(preview.value_or(QString()));
    m_preview->setVisible(preview.has_value());
    // The warning is about making a second copy of a meet, so it is asked for only while a new
    // meet is the target.
    const std::optional<QString> duplicate = m_model.toExisting() ? std::nullopt : m_model.duplicateWarning();
    m_duplicate->setText(duplicate.value_or(QString()));
    m_duplicate->setVisible(duplicate.has_value());
    m_import->setEnabled(m_model.canImport());
    // `findData` returns -1 for a team that isn't in the list; `std::max` turns that into 0, the
    // row for not importing entries. No team at all gives row 0 too.
    if (m_entriesTeam) {
        const QSignalBlocker blockTeam(m_entriesTeam);
        const std::optional<QUuid> team = m_model.entriesTeamID();
        m_entriesTeam->setCurrentIndex(team ? std::max(0, m_entriesTeam->findData(QVariant::fromValue(*team))) : 0);
    }
    // The wrapping texts need the height they take at the sheet's width.
    layout()->activate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height();
    // The minimum is set before the resize so that the sheet can shrink as well as grow: switching
    // back to a new meet hides the box for existing meets, and the old, larger minimum would hold
    // the window at its former height.
    setMinimumHeight(height);
    resize(width(), height);
}

void MeetEventsImportSheet::runImport()
{
    if (!m_model.canImport())
        return;
    // An empty result means the user declined the removal or the edit did not go through. The
    // sheet then stays open with its choices intact for another try.
    const std::optional<ImportReport> report = m_model.runImport(confirm);
    if (!report)
        return;
    // Emitted before `accept`, which emits `finished`; this order is what makes `done` run ahead
    // of `dismissed`.
    Q_EMIT imported(*report);
    accept();
}

// `open` returns at once and the sheet keeps references to the store and the navigation, so both
// must outlive it.
void presentMeetEventsImportSheet(QWidget* parent, StoreFace& store, PageNavigation& navigation,
                                  DataWindowStore* dataWindow, const MeetEventsImportRequest& request,
                                  std::function<void(const ImportReport&)> done, std::function<void()> dismissed)
{
    auto* sheet = new MeetEventsImportSheet(store, navigation, dataWindow, request, parent);
    // The sheet deletes itself once closed, so no caller may hold on to it past that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &MeetEventsImportSheet::imported, sheet,
                     [done = std::move(done)](const ImportReport& report) {
                         if (done)
                             done(report);
                     });
    // `finished` comes after accepting and after rejecting alike, so one connection covers both
    // ways out and the result code isn't needed.
    QObject::connect(sheet, &QDialog::finished, sheet, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    sheet->open();
}

// The hooks keep references to the store and the navigation, which must live as long as the hooks
// are in use. The data window is held by a QPointer instead, so it may go away earlier; the sheet
// then gets a null pointer for it.
void installMeetEventsImportHooks(StoreFace& store, PageNavigation& navigation, DataWindowStore* dataWindow)
{
    QPointer<DataWindowStore> window(dataWindow);
    MeetEventsImportHooks hooks;
    // Runs on a worker: it reads and parses the file and nothing more.
    hooks.readRequest = [](const QString& path, const std::optional<QUuid>& target) {
        // The parsed file travels inside the request as a QVariant, and `meetEventsFileOf` takes
        // it out again when the sheet's model is made.
        return MeetEventsImportRequest{path, target, QVariant::fromValue(readMeetEventsFile(path))};
    };
    hooks.presentSheet = [&store, &navigation, window](QWidget* parent, const MeetEventsImportRequest& request,
                                                         std::function<void()> done, std::function<void()> dismissed) {
        // The hook's `done` takes no argument, so the report is dropped here.
        presentMeetEventsImportSheet(
            parent, store, navigation, window.data(), request,
            [done = std::move(done)](const ImportReport&) {
                if (done)
                    done();
            },
            std::move(dismissed));
    };
    setMeetEventsImportHooks(std::move(hooks));
}

} // namespace qvl
