/*
 * Builds the attach sheet and keeps its widgets in step with the model. A user's choice goes to a
 * model setter, the model signals `changed`, and `refresh` writes the whole state back into the
 * widgets; a database change takes the same way back. The pickers report through `activated`,
 * which Qt sends only for user actions, so rewriting them in `refresh` starts no new round. The
 * swim is loaded when the sheet is first shown, not when it is built.
 */
#include "views/tools/stopwatch/stopwatch_attach_sheet.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/athlete_picker.h"
#include "ui/kit_style.h"
#include "ui/picker_rows.h"
#include "views/common/round_picker_row.h"
#include "views/tools/stopwatch/stopwatch_page_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

namespace stopwatch_attach_sheet {
namespace {

// Adds a titled column to `row` and returns its empty box for the caller to fill. The label and
// box belong to `parent`, while the layouts only place them.
QComboBox* picker(const QString& title, int width, QHBoxLayout* row, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(localized(title), parent);
    auto* box = new QComboBox(parent);
    box->setFixedWidth(width);
    label->setBuddy(box);
    column->addWidget(label);
    column->addWidget(box);
    row->addLayout(column);
    return box;
}

// Fills a picker of optional ids and shows the row of `current`.
template <typename Row>
void fillIdPicker(QComboBox* box, const QList<Row>& rows, const std::optional<QUuid>& current)
{
    // Clearing and filling move the current index, and the blocker keeps those steps from the
    // box's listeners.
    const QSignalBlocker block(box);
    box->clear();
    // -1 leaves the box without a shown row, as when the chosen meet has since been deleted. With
    // nothing chosen, `current` is empty and matches the first row, whose id is empty too.
    int index = -1;
    for (int i = 0; i < rows.size(); ++i) {
        box->addItem(rows[i].text);
        if (rows[i].id == current)
            index = i;
    }
    box->setCurrentIndex(index);
}

} // namespace
} // namespace stopwatch_attach_sheet

StopwatchAttachSheet::StopwatchAttachSheet(StoreFace& store, const QUuid& swimID, double zoom, QWidget* parent)
    : QDialog(parent), m_model(store, swimID)
{
    setObjectName(QStringLiteral("stopwatchAttachSheet"));
    // Blocks the parent window but leaves the application's other windows usable.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Attach swim to results")));
    setFixedWidth(kit::zoomedPixels(640, zoom));
    auto* column = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(16, zoom);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(kit::zoomedPixels(12, zoom));

    auto* heading = new QLabel(localized(QStringLiteral("Attach swim to results")), this);
    heading->setFont(kit::font(kit::headlineSize, zoom, QFont::Bold));
    column->addWidget(heading);
    m_summary = new QLabel(this);
    m_summary->setTextFormat(Qt::PlainText);
    kit::setTextColor(m_summary, kit::secondaryText(palette()));
    column->addWidget(m_summary);

    auto* meetRow = new QHBoxLayout;
    auto* meetLabel = new QLabel(localized(QStringLiteral("Meet")), this);
    m_meet = new QComboBox(this);
    meetLabel->setBuddy(m_meet);
    meetRow->addWidget(meetLabel);
    meetRow->addWidget(m_meet, 1);
    column->addLayout(meetRow);

    auto* eventRow = new QHBoxLayout;
    m_stroke = stopwatch_attach_sheet::picker(QStringLiteral("Stroke"), kit::zoomedPixels(170, zoom), eventRow, this);
    fillPicker(m_stroke, swimStrokePickerRows());
    m_distance = stopwatch_attach_sheet::picker(QStringLiteral("Distance"), kit::zoomedPixels(110, zoom), eventRow, this);
    fillPicker(m_distance, intListPickerRows(StopwatchPageModel::distanceChoices()));
    m_course = stopwatch_attach_sheet::picker(QStringLiteral("Course"), kit::zoomedPixels(100, zoom), eventRow, this);
    fillPicker(m_course, coursePickerRows());
    m_round = stopwatch_attach_sheet::picker(QStringLiteral("Round"), kit::zoomedPixels(140, zoom), eventRow, this);
    for (const Round r : kPickerRounds)
        addRoundPickerRow(m_round, r);
    eventRow->addStretch(1);
    column->addLayout(eventRow);

    auto* teamRow = new QHBoxLayout;
    auto* teamLabel = new QLabel(localized(QStringLiteral("Team")), this);
    m_team = new QComboBox(this);
    m_team->setFixedWidth(kit::zoomedPixels(200, zoom));
    teamLabel->setBuddy(m_team);
    teamRow->addWidget(teamLabel);
    teamRow->addWidget(m_team);
    m_athleteText = new QLabel(this);
    // Plain text shows a name containing markup characters exactly as typed, where the label could
    // otherwise take it for rich text.
    m_athleteText->setTextFormat(Qt::PlainText);
    kit::setTextColor(m_athleteText, kit::secondaryText(palette()));
    teamRow->addWidget(m_athleteText, 1);
    column->addLayout(teamRow);

    m_athletes = new AthletePicker(&store, this);
    m_athletes->setZoom(zoom);
    m_athletes->setFixedHeight(kit::zoomedPixels(200, zoom));
    column->addWidget(m_athletes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    // Push buttons in a dialog are auto-default unless told otherwise, so Return could press
    // Cancel while Attach is disabled.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    m_attach = new QPushButton(localized(QStringLiteral("Attach")), this);
    buttons->addWidget(m_attach);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sheet closes only when the swim was filed. On failure it stays open with the choices
    // intact.
    connect(m_attach, &QPushButton::clicked, this, [this] {
        if (m_model.attach())
            accept();
    });
    // The row number is looked up in a freshly built list, which matches the box because `refresh`
    // refills it after each database change. The range test covers a list that has become shorter.
    connect(m_meet, &QComboBox::activated, this, [this](int i) {
        const QList<MeetPickerRow> rows = m_model.meetRows();
        if (i >= 0 && i < rows.size())
            m_model.chooseMeet(rows[i].id);
    });
    // The item data carries the enum's number, so the cast does not depend on the order of the
    // rows.
    connect(m_stroke, &QComboBox::activated, this,
            [this](int i) { m_model.setStroke(Stroke(m_stroke->itemData(i).toInt())); });
    connect(m_distance, &QComboBox::activated, this,
            [this](int i) { m_model.setDistance(m_distance->itemData(i).toLongLong()); });
    connect(m_course, &QComboBox::activated, this,
            [this](int i) { m_model.setCourse(Course(m_course->itemData(i).toInt())); });
    connect(m_round, &QComboBox::activated, this, [this](int) { m_model.setRound(pickedRound(m_round)); });
    connect(m_team, &QComboBox::activated, this, [this](int i) {
        const QList<TeamPickerRow> rows = m_model.teamRows();
        if (i >= 0 && i < rows.size())
            m_model.setTeamID(rows[i].id);
    });
    connect(m_athletes, &AthletePicker::selectionChanged, this,
            [this](const std::optional<QUuid>& id) { m_model.setAthleteID(id); });
    connect(&m_model, &StopwatchAttachModel::changed, this, &StopwatchAttachSheet::refresh);
    // Undo or sync can remove the swim, the meet or the athlete while the sheet is open, so the
    // rows and the Attach button are worked out again.
    connect(&store, &StoreFace::databaseChanged, this, &StopwatchAttachSheet::refresh);
    // Shows the model's starting values, since nothing has been loaded from the swim yet.
    refresh();
}

void StopwatchAttachSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come more than once; the model ignores repeated loads, so choices already
    // made survive. The load signals `changed`, which refreshes the widgets.
    m_model.loadFromSwim();
}

void StopwatchAttachSheet::refresh()
{
    const QString summary = m_model.summaryLine();
    m_summary->setText(summary);
    // The summary is empty once the swim is gone, and hiding the label then leaves no blank line
    // in the layout.
    m_summary->setVisible(!summary.isEmpty());
    stopwatch_attach_sheet::fillIdPicker(m_meet, m_model.meetRows(), m_model.meetID());
    showPickerTag(m_stroke, pickerTag(m_model.stroke()));
    showPickerTag(m_distance, pickerTag(m_model.distance()));
    showPickerTag(m_course, pickerTag(m_model.course()));
    {
        // Selecting the round here only mirrors the model, so the box stays silent.
        const QSignalBlocker block(m_round);
        pickRound(m_round, m_model.round());
    }
    stopwatch_attach_sheet::fillIdPicker(m_team, m_model.teamRows(), m_model.teamID());
    m_athleteText->setText(m_model.athleteText());
    m_athletes->setTeamID(m_model.teamID());
    // A choice made in the list itself comes back here already equal, and the test keeps it from
    // being set a second time.
    if (m_athletes->selection() != m_model.athleteID())
        m_athletes->setSelection(m_model.athleteID());
    const bool enabled = m_model.canAttach();
    m_attach->setEnabled(enabled);
    // Return attaches only while it can; otherwise it must not press a
    // disabled default.
    m_attach->setDefault(enabled);
    m_attach->setAutoDefault(enabled);
}

StopwatchAttachSheet::~StopwatchAttachSheet()
{
    // The fields commit typed text, and the clock reports losing the focus,
    // while they are taken down: the model must still be there to take it,
    // and must not ask the half-removed page to redraw.
    m_model.blockSignals(true);
    // `m_model` is destroyed right after this body, but the base class would delete the child
    // widgets only later, when their signals could still reach handlers that use the model.
    // Deleting them here keeps that order right. Only direct children are listed, because each
    // takes its own children with it and a nested widget would otherwise be deleted twice.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

} // namespace qvl
