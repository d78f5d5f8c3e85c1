/*
 * Builds the widgets that edit one facility, the sheet that copies a facility into a meet, and the
 * page that joins both to the list. Input goes through a model to the store, and refresh() reads
 * the stored records back into the widgets, so the widgets hold no record of their own. Text is
 * written as it is typed, numbers when their field is finished. Because the two directions meet in
 * the same widgets, refresh() must not set off the handlers that write. The apply sheet is opened
 * and closed by a flag in the page model, whose signal leads to showApplySheet().
 */
#include "views/training/facilities/facilities_view.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/field_problem.h"
#include "ui/field_text.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/select_all_fields.h"
#include "ui/symbol_icon.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace facilities_view {
namespace {

// Plain text keeps a caption with "<" or "&" in it from being read as rich text. The secondary
// colour is worked out from the label's own palette, so the label has to exist first.
QLabel* caption(const QString& text, double zoom, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

} // namespace
} // namespace facilities_view

// ----- the editor --------------------------------------------------------------------------

FacilityEditor::FacilityEditor(StoreFace& store, const QUuid& facilityID, std::function<void()> requestApply,
                               double zoom, QWidget* parent)
    : ListPageEditor(parent), m_model(store, facilityID), m_requestApply(std::move(requestApply)), m_zoom(zoom)
{
    setObjectName(QStringLiteral("facilityEditor"));
    setFont(kit::font(kit::bodySize, zoom));
    // The column belongs to the content widget inside the scroll area. Cards and buttons take that
    // widget as parent, not the editor, so that they scroll with the rest.
    QVBoxLayout* column = scrollingColumn(zoom);
    QWidget* content = column->parentWidget();

    auto* card = new FormCard(QStringLiteral("Facility"), QString(), content);
    card->setZoom(zoom);
    column->addWidget(card);
    QVBoxLayout* form = card->contentLayout();
    // The prompt serves three times: a placeholder vanishes once the field has text, so the
    // accessible name and the tool tip go on saying what the field is. The lambda connects
    // nothing; the writes are connected below, field by field.
    const auto textField = [&](const QString& prompt, const char* name) {
        auto* field = new QLineEdit(card);
        field->setObjectName(QString::fromLatin1(name));
        field->setPlaceholderText(localized(prompt));
        field->setAccessibleName(localized(prompt));
        field->setToolTip(localized(prompt));
        return field;
    };
    m_name = textField(QStringLiteral("Name"), "facilityNameField");
    m_location = textField(QStringLiteral("Location (as printed on meet documents)"), "facilityLocationField");
    m_address = textField(QStringLiteral("Address"), "facilityAddressField");
    m_city = textField(QStringLiteral("City"), "facilityCityField");
    m_state = textField(QStringLiteral("State"), "facilityStateField");
    m_zip = textField(QStringLiteral("ZIP"), "facilityZipField");
    form->addWidget(m_name);
    form->addWidget(m_location);
    form->addWidget(m_address);
    auto* place = new QHBoxLayout;
    place->addWidget(m_city, 1);
    m_state->setFixedWidth(kit::zoomedPixels(70, zoom));
    m_zip->setFixedWidth(kit::zoomedPixels(90, zoom));
    place->addWidget(m_state);
    place->addWidget(m_zip);
    form->addLayout(place);
    // textEdited is emitted for the user's typing and not for setText(), so the texts that
    // refresh() puts into the fields are not written back to the store. The same holds for the
    // other line edits below.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        // A blank name is not stored: the field says why until a name is
        // typed, and shows the stored name again once left.
        const bool blank = text.trimmed().isEmpty();
        if (!blank)
            m_model.setName(text);
        showFieldProblem(m_name, blank ? localized(QStringLiteral("A facility needs a name.")) : QString());
    });
    // The problem shown on the field doubles as the mark that a blank name was left in it. With
    // "Main Pool" stored and the field emptied, leaving it clears the problem and puts "Main Pool"
    // back; without a problem the name is already stored and there is nothing to do.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (fieldProblem(m_name).isEmpty())
            return;
        showFieldProblem(m_name, QString());
        const QSignalBlocker block(m_name);
        m_name->setText(m_model.facility().name);
    });
    connect(m_location, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setLocation(t); });
    connect(m_address, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setAddress(t); });
    connect(m_city, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setCity(t); });
    connect(m_state, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setState(t); });
    connect(m_zip, &QLineEdit::textEdited, this, [this](const QString& t) { m_model.setZip(t); });

    auto* numbers = new QHBoxLayout;
    numbers->addWidget(new QLabel(localized(QStringLiteral("Lanes")), card));
    m_lanes = new QLineEdit(card);
    m_lanes->setObjectName(QStringLiteral("facilityLanesField"));
    m_lanes->setAccessibleName(localized(QStringLiteral("Lanes")));
    m_lanes->setFixedWidth(kit::zoomedPixels(50, zoom));
    numbers->addWidget(m_lanes);
    auto* courseLabel = new QLabel(localized(QStringLiteral("Course")), card);
    numbers->addWidget(courseLabel);
    m_course = new QComboBox(card);
    m_course->setObjectName(QStringLiteral("facilityCoursePicker"));
    // The "—" entry carries an invalid QVariant and the others the course as an int. The handler
    // for the picker and refresh() both rely on this to tell "no course" from a course whose int
    // value is 0.
    for (const auto& [title, course] : FacilityEditorModel::courseOptions())
        m_course->addItem(title, course ? QVariant(int(*course)) : QVariant());
    // Label and picker share 200 zoomed pixels: a longer translation of "Course" narrows the
    // picker instead of widening the row.
    m_course->setFixedWidth(kit::zoomedPixels(200, zoom) - courseLabel->sizeHint().width());
    numbers->addWidget(m_course);
    numbers->addWidget(new QLabel(localized(QStringLiteral("Altitude (ft)")), card));
    m_altitude = new QLineEdit(card);
    m_altitude->setObjectName(QStringLiteral("facilityAltitudeField"));
    m_altitude->setAccessibleName(localized(QStringLiteral("Altitude (ft)")));
    m_altitude->setFixedWidth(kit::zoomedPixels(70, zoom));
    numbers->addWidget(m_altitude);
    numbers->addStretch(1);
    form->addLayout(numbers);
    // Whole numbers are read in the user's locale on Return and when the
    // field is left. What is not a number, or too many lanes, is not taken:
    // the field shows the stored value again at once, focused or not, and
    // says why (the window too once the field is left).
    const auto numberField = [this](QLineEdit* field, bool (FacilityEditorModel::*write)(qint64),
                                    std::optional<qint64> Facility::*stored) {
        // One handler serves both number fields; the member pointers say which setter to call and
        // which stored value to show again. An emptied field does not parse, so it goes back to
        // the stored number; typing 0 is the way to clear the value, as the setters store anything
        // below 1 as absent.
        connect(field, &QLineEdit::editingFinished, this, [this, field, write, stored] {
            const QString typed = field->text().trimmed();
            bool ok = false;
            // The locale reads what it writes: in US English 1200 is shown as "1,200", and that
            // text parses back to 1200.
            const qint64 value = QLocale().toLongLong(typed, &ok);
            // The setter runs only if the text parsed. "abc" stops at ok; "120" lanes parses, but
            // setLanes refuses it as above 99, so with 8 stored both end below with "8" back in
            // the field.
            if (ok && (m_model.*write)(value)) {
                showFieldProblem(field, QString());
                return;
            }
            const QString kept = QLocale().toString(FacilityEditorModel::shownNumber(m_model.facility().*stored));
            // A number that parsed and was still refused by setLanes was too large, so the text
            // names the limit. Comparing the member pointer picks out the lanes field, as the
            // handler does not know its field otherwise.
            const QString why = ok && write == &FacilityEditorModel::setLanes
                ? localized(QStringLiteral("A facility has at most %1 lanes: \u201c%2\u201d is not taken. It stays %3."))
                      .arg(QLocale().toString(maxFacilityLanes), typed, kept)
                : notANumberText(typed, kept);
            field->setText(kept);
            showFieldProblem(field, why);
            if (!field->hasFocus())
                announceFieldProblem(why);
        });
        // The next keystroke takes the reason away. The setText() above does not emit textEdited,
        // so putting the stored value back leaves the reason standing.
        connect(field, &QLineEdit::textEdited, this, [field] { showFieldProblem(field, QString()); });
    };
    numberField(m_lanes, &FacilityEditorModel::setLanes, &Facility::lanes);
    numberField(m_altitude, &FacilityEditorModel::setAltitude, &Facility::altitude);
    // activated is emitted when the user picks an entry, not when code sets the index, so only a
    // real choice is written.
    connect(m_course, &QComboBox::activated, this, [this] {
        const QVariant data = m_course->currentData();
        m_model.setCourse(data.isValid() ? std::optional<Course>(Course(data.toInt())) : std::nullopt);
    });

    form->addWidget(facilities_view::caption(localized(QStringLiteral("Notes")), zoom, card));
    m_notes = new QPlainTextEdit(card);
    m_notes->setObjectName(QStringLiteral("facilityNotesEditor"));
    m_notes->setAccessibleName(localized(QStringLiteral("Notes")));
    m_notes->setFixedHeight(kit::zoomedPixels(70, zoom));
    form->addWidget(m_notes);
    // Unlike textEdited on the line edits, textChanged is also emitted when code sets the text.
    // refresh() therefore has to block the signals of this editor before it fills it.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_model.setNotes(m_notes->toPlainText()); });

    // The "Used by" card is replaced whenever its content changes. This layout of its own keeps
    // its place between the form and the buttons.
    m_usedByHolder = new QVBoxLayout;
    m_usedByHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_usedByHolder);

    auto* buttons = new QHBoxLayout;
    const QColor ink = palette().color(QPalette::ButtonText);
    m_apply = new QPushButton(kit::symbol(QStringLiteral("arrow.right.doc.on.clipboard"), ink),
                              localized(QStringLiteral("Apply to meet…")), content);
    m_apply->setObjectName(QStringLiteral("applyToMeetButton"));
    // The callback may be empty, and calling an empty std::function throws.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_requestApply)
            m_requestApply();
    });
    m_usePool = new QPushButton(kit::symbol(QStringLiteral("figure.pool.swim"), ink),
                                localized(QStringLiteral("Use as practice pool")), content);
    m_usePool->setObjectName(QStringLiteral("usePracticePoolButton"));
    connect(m_usePool, &QPushButton::clicked, this, [this] { m_model.useAsPracticePool(); });
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_usePool);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    // Comes last because refresh() touches the widgets created above; it also builds the first
    // "Used by" card.
    refresh();
}

// Defined here and not in the header because FormCard is only declared there, and turning its
// pointer into a QWidget pointer needs the full class. Null when there is no card.
QWidget* FacilityEditor::usedByCard() const
{
    return m_usedBy.data();
}

// A number is stored only when its field is finished, so until then the field may hold digits the
// store does not know. Writing into a focused field would wipe them out in mid-typing. An absent
// value is shown as 0.
void FacilityEditor::showNumber(QLineEdit* field, const std::optional<qint64>& value)
{
    if (field->hasFocus())
        return; // read when the field is left
    showStoredText(field, QLocale().toString(FacilityEditorModel::shownNumber(value)));
}

// Reads the facility once and fills the fields from that copy. For a facility that is gone the
// model returns a blank one, so the fields go empty instead of keeping the last values.
void FacilityEditor::refresh()
{
    const Facility f = m_model.facility();
    showStoredText(m_name, f.name);
    showStoredText(m_location, f.location);
    showStoredText(m_address, f.address.value_or(QString()));
    showStoredText(m_city, f.city.value_or(QString()));
    showStoredText(m_state, f.state.value_or(QString()));
    showStoredText(m_zip, f.zip.value_or(QString()));
    showNumber(m_lanes, f.lanes);
    showNumber(m_altitude, f.altitude);
    {
        const QSignalBlocker block(m_course);
        // No course selects entry 0, the "—". findData() gives -1 for a course that is not among
        // the options, which leaves the picker without a selection.
        m_course->setCurrentIndex(f.course ? m_course->findData(int(*f.course)) : 0);
    }
    // Setting the text resets the cursor and the editor's undo history, so it is done only when
    // the stored notes differ. After the user's own typing they are equal and the cursor stays
    // put. The blocker keeps the new text from going straight back through setNotes().
    if (m_notes->toPlainText() != f.notes) {
        const QSignalBlocker block(m_notes);
        m_notes->setPlainText(f.notes);
    }
    m_apply->setEnabled(m_model.canApplyToMeet());
    m_usePool->setEnabled(m_model.canUseAsPracticePool());
    refreshUsedBy();
}

// Sums up what the card would show in one string and rebuilds the card only when that string
// changes, so that other edits leave the rows and their buttons alone. For the practice pool of no
// listed team and no meet the key is "pool|".
void FacilityEditor::refreshUsedBy()
{
    const bool pool = m_model.isPracticePool();
    const QList<Team> teams = m_model.homePoolTeams();
    // These pointers last only until the database next changes. They are used within this call,
    // which writes nothing; what must live longer is copied out.
    const std::vector<const Meet*> meets = m_model.linkedMeets();
    QString key = pool ? QStringLiteral("pool|") : QStringLiteral("|");
    for (const Team& team : teams)
        key += FacilityEditorModel::teamLine(team) + QLatin1Char('|');
    // The ID is part of the key because each meet's row has a button bound to it. Two meets can
    // have the same line, and with the line alone a swap of one for the other would leave a button
    // that unlinks the wrong meet.
    for (const Meet* meet : meets)
        key += meet->id.toString() + FacilityEditorModel::meetLine(*meet) + QLatin1Char('|');
    if (m_usedBy && key == m_usedByKey)
        return;
    m_usedByKey = key;
    // "Unlink" rebuilds the card from its own click: the old card goes once
    // that click has returned.
    if (m_usedBy) {
        // deleteLater() waits for the event loop, so without hide() the old card would stay
        // visible beside the new one until then.
        m_usedBy->hide();
        m_usedBy->deleteLater();
    }
    // The card leaves its subtitle out when it is empty.
    const bool unused = !m_model.usedBySubtitle().isEmpty();
    auto* card = new FormCard(QStringLiteral("Used by"),
                              unused ? QStringLiteral("Nothing references this facility yet.") : QString());
    m_usedBy = card;
    card->setObjectName(QStringLiteral("facilityUsedByCard"));
    card->setZoom(m_zoom);
    QVBoxLayout* content = card->contentLayout();
    const QColor ink = palette().color(QPalette::WindowText);
    const int icon = kit::zoomedPixels(14, m_zoom);
    // Returns the layout along with the row so that the meet rows can append their button; the
    // pool and team rows use the row alone. The label takes the spare width, which puts a button
    // at the far end.
    const auto line = [&](const QString& symbol, const QString& text, QWidget* parent) {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* glyph = new QLabel(row);
        glyph->setPixmap(kit::symbol(symbol, ink).pixmap(icon, icon));
        layout->addWidget(glyph);
        auto* label = new QLabel(text, row);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label, 1);
        return std::pair{row, layout};
    };
    if (pool)
        content->addWidget(line(QStringLiteral("figure.pool.swim"), FacilityEditorModel::practicePoolLine(), card).first);
    for (const Team& team : teams)
        content->addWidget(line(QStringLiteral("person.3"), FacilityEditorModel::teamLine(team), card).first);
    for (const Meet* meet : meets) {
        auto [row, layout] = line(QStringLiteral("flag.checkered"), FacilityEditorModel::meetLine(*meet), card);
        auto* unlink = new QPushButton(localized(QStringLiteral("Unlink")), row);
        unlink->setObjectName(QStringLiteral("unlinkMeetButton"));
        // The button outlives the meet pointer, so it captures a copy of the ID. If that meet is
        // gone by the time of the click, the model looks for the ID and finds nothing.
        const QUuid meetID = meet->id;
        connect(unlink, &QPushButton::clicked, this, [this, meetID] { m_model.unlink(meetID); });
        layout->addWidget(unlink);
        content->addWidget(row);
    }
    // The card was created without a parent; adding it to the layout makes it a child of the
    // content widget, which then owns it.
    m_usedByHolder->addWidget(card);
}

// ----- the apply sheet ---------------------------------------------------------------------

FacilityApplyToMeetSheet::FacilityApplyToMeetSheet(StoreFace& store, const QUuid& facilityID, double zoom,
                                                   QWidget* parent)
    : QDialog(parent), m_model(store, facilityID)
{
    setObjectName(QStringLiteral("facilityApplySheet"));
    setFont(kit::font(kit::bodySize, zoom));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kit::zoomedPixels(500, zoom));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(kit::zoomedPixels(10, zoom));
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(kit::font(kit::title3Size, zoom, QFont::DemiBold));
    column->addWidget(m_title);
    auto* meetRow = new QHBoxLayout;
    meetRow->addWidget(new QLabel(localized(QStringLiteral("Meet")), this));
    m_meet = new QComboBox(this);
    m_meet->setObjectName(QStringLiteral("applyMeetPicker"));
    meetRow->addWidget(m_meet, 1);
    column->addLayout(meetRow);
    column->addWidget(facilities_view::caption(ApplyFacilityModel::explanation(), zoom, this));
    m_now = new QLabel(this);
    m_now->setObjectName(QStringLiteral("applyNowLine"));
    m_now->setTextFormat(Qt::PlainText);
    m_now->setWordWrap(true);
    m_now->setFont(kit::font(kit::captionSize, zoom));
    column->addWidget(m_now);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    // Buttons in a dialog are auto-default, and one with the focus would take Return. With this
    // off for Cancel, Apply stays the default button.
    cancel->setAutoDefault(false);
    m_apply = new QPushButton(localized(QStringLiteral("Apply")), this);
    m_apply->setObjectName(QStringLiteral("applyFacilityButton"));
    m_apply->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // apply() returns false when the meet or the facility has gone, and the sheet then stays open
    // instead of closing as if it had worked.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_model.apply())
            accept();
    });
    // Entry 0 is "Choose a meet", so entry 3 stands for m_meetIDs[2]. Entry 0 or an index outside
    // the list clears the choice.
    connect(m_meet, &QComboBox::activated, this, [this](int index) {
        m_model.meetID = index > 0 && index <= m_meetIDs.size() ? std::optional<QUuid>(m_meetIDs[index - 1])
                                                                : std::nullopt;
        refresh();
    });
    // An undo or a sync can rename or remove meets, or the facility itself, while the sheet is
    // open.
    connect(&store, &StoreFace::databaseChanged, this, &FacilityApplyToMeetSheet::refresh);
    refresh();
}

// Copies IDs and titles out of the offered meets, as the pointers do not survive a database
// change, and then brings the picker, the "Now" line and the Apply button in step with them.
void FacilityApplyToMeetSheet::refresh()
{
    m_title->setText(m_model.title());
    QList<QUuid> ids;
    QStringList titles;
    for (const Meet* meet : m_model.meetsOffered()) {
        ids.append(meet->id);
        titles.append(ApplyFacilityModel::meetOptionTitle(*meet));
    }
    {
        const QSignalBlocker block(m_meet);
        QStringList shown;
        // Starts at 1 to leave out "Choose a meet", so the texts line up with the titles.
        // Comparing them catches a renamed meet, whose ID stays the same; the test for an empty
        // picker adds the first entry even when there are no meets at all.
        for (int i = 1; i < m_meet->count(); ++i)
            shown.append(m_meet->itemText(i));
        // A combo box shows "&" as it is; only menus need it doubled.
        if (ids != m_meetIDs || m_meet->count() == 0 || shown != titles) {
            m_meetIDs = ids;
            m_meet->clear();
            m_meet->addItem(localized(QStringLiteral("Choose a meet")));
            m_meet->addItems(titles);
        }
        const qsizetype at = m_model.meetID ? m_meetIDs.indexOf(*m_model.meetID) : -1;
        // With no choice made the picker shows "Choose a meet". A chosen meet that has vanished
        // gives -1, an empty picker, and meetID is kept, so the meet is selected again if an undo
        // brings it back. Found at 2, it is entry 3.
        m_meet->setCurrentIndex(at < 0 ? (m_model.meetID ? -1 : 0) : int(at) + 1);
    }
    const QString now = m_model.nowLine();
    m_now->setText(now);
    m_now->setVisible(!now.isEmpty());
    m_apply->setEnabled(m_model.canApply());
}

// ----- the page ----------------------------------------------------------------------------

FacilitiesView::FacilitiesView(StoreFace& store, QWidget* parent)
    : ListPageFrame({QStringLiteral("facilitiesView"), QStringLiteral("facilitiesListColumn"),
                     QStringLiteral("facilitiesList"), QStringLiteral("facilitiesBottomBar"), 6, 290},
                    {QStringLiteral("building.2"), &FacilitiesPageModel::emptyTitle,
                     &FacilitiesPageModel::emptyMessage, QStringLiteral("addFacilityButton"),
                     QStringLiteral("duplicateFacilitiesButton"), QStringLiteral("deleteFacilitiesButton"),
                     QStringLiteral("Name or city"), QString(), true},
                    m_model, parent,
                    {recordRowsOf(m_model, &FacilitiesPageModel::filteredFacilities),
                     [this](const QUuid& id, double zoom, QWidget* holder) {
                         // The editor does not open the sheet itself: it sets the flag in the
                         // model, and the page answers the signal. The button and the menu command
                         // thus end in the same showApplySheet().
                         return new FacilityEditor(m_model.store(), id, [this] { m_model.setShowApply(true); }, zoom,
                                                   holder);
                     }}),
      m_model(store)
{
    // The base class is constructed before m_model and is handed only a reference to it.
    // Connecting to the model and calling start() therefore wait for the constructor body, where
    // m_model exists.
    connect(&m_model, &FacilitiesPageModel::showApplyChanged, this, &FacilitiesView::showApplySheet);
    start();
}

void FacilitiesView::refreshMore()
{
    // The sheet deletes itself when closed, and the QPointer then turns null.
    if (m_sheet)
        m_sheet->refresh();
}

void FacilitiesView::fillMoreMenu(QMenu& menu, const QSet<QUuid>& ids)
{
    // The action runs after this function has returned, so it holds its own copy of the IDs.
    menu.addAction(localized(QStringLiteral("Apply to Meet…")), this, [this, ids] { m_model.applyToMeet(ids); })
        ->setEnabled(m_model.canApplyToMeet(ids));
}

void FacilitiesView::showApplySheet(bool show)
{
    if (!show) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    // The sheet works on one facility, so a selection of none or several yields no ID.
    const std::optional<QUuid> id = m_model.selection().size() == 1
                                        ? std::optional<QUuid>(*m_model.selection().cbegin())
                                        : std::nullopt;
    if (!id) {
        // Takes the request back, so that the model does not go on saying that a sheet is shown.
        m_model.setShowApply(false);
        return;
    }
    // There is at most one sheet. An earlier one that still exists goes first; deleting null does
    // nothing.
    delete m_sheet;
    m_sheet = new FacilityApplyToMeetSheet(m_model.store(), *id, zoom(), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted for Apply, Cancel and Escape alike, so this one connection resets the
    // flag however the sheet ends.
    connect(m_sheet, &QDialog::finished, this, [this] { m_model.setShowApply(false); });
    // open() returns at once, so nothing after it may count on a result; the outcome arrives
    // through finished.
    m_sheet->open();
}

} // namespace qvl
