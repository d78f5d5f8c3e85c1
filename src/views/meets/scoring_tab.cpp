/*
 * Builds the scoring page of a meet as a column of cards and sends what the user does to a
 * MeetScoringModel. Data runs in a loop: refresh() reads the model and creates fresh widgets, a
 * widget's signal calls a model setter, and the store's databaseChanged signal brings refresh()
 * round again. Widgets therefore hold no lasting state; typed table texts are written back to the
 * model as the user types. Code that changes only those texts has to call refresh() itself, since
 * the database doesn't change.
 */
#include "views/meets/scoring_tab.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace qvl {

namespace scoring_tab {
namespace {

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

// Makes the caption-sized, secondary-coloured label used for notes and summaries. Plain text is
// forced so that a "<" in a text is shown as typed instead of being read as markup. Without a
// weight, the choice is left to kit::font.
QLabel* small(const QString& text, double zoom, QWidget* parent, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kit::font(kit::captionSize, zoom, weight));
    kit::setTextColor(label, kit::secondaryText(label->palette()));
    return label;
}

} // namespace
} // namespace scoring_tab

ScoringTab::ScoringTab(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent)
    : QWidget(parent), m_model(store, meetID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("scoringTab"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // With the tab as receiver, Qt drops this connection when the tab is destroyed. The first
    // refresh() below is needed because the signal reports later changes only, and m_column must
    // exist before it runs.
    connect(&store, &StoreFace::databaseChanged, this, &ScoringTab::refresh);
    refresh();
}

// Replaces the whole content widget instead of updating controls in place. It can run inside a
// signal of a control it is about to replace: ticking a box edits the database, which leads back
// here before the box's own signal has returned.
void ScoringTab::refresh()
{
    const double zoom = m_zoom;
    if (m_content) {
        m_content->hide();
        // Deferred deletion keeps the emitting control alive until its signal has unwound. Hiding
        // it first takes the old content out of the layout's space at once, so old and new are not
        // shown together.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    QWidget* content = m_content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scoring_tab::px(12, zoom));
    m_column->addWidget(content);
    const bool scored = m_model.isScored();
    // Read once, so that the picker, caps and options of this redraw all show the same state.
    const MeetScoringSettings settings = m_model.settings();

    // ----- Scoring -----
    auto* main = new FormCard(QStringLiteral("Scoring"),
        QStringLiteral("Points are worked out from each swim's finish place with the format's "
                       "table. Changing the format recalculates every result in the meet."),
        content);
    main->setZoom(zoom);
    auto* scoreSwitch = new QCheckBox(localized(QStringLiteral("Score this meet")), main);
    scoreSwitch->setObjectName(QStringLiteral("scoreMeet"));
    // Set before connecting, because toggled also fires for changes made by code; the other order
    // would turn a redraw into an edit. The check boxes further down follow the same order.
    scoreSwitch->setChecked(scored);
    connect(scoreSwitch, &QCheckBox::toggled, this, [this](bool on) { m_model.setScored(on); });
    main->contentLayout()->addWidget(scoreSwitch);
    column->addWidget(main);
    // An unscored meet gets just the switch. The stretch keeps the card at the top of the tab.
    if (!scored) {
        column->addStretch(1);
        return;
    }
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(localized(QStringLiteral("Format")), main));
    auto* format = new QComboBox(main);
    format->setObjectName(QStringLiteral("formatPicker"));
    format->setMaximumWidth(scoring_tab::px(380, zoom));
    auto* items = new QStandardItemModel(format);
    for (const MeetScoringModel::FormatFamily& family : MeetScoringModel::formatFamilies()) {
        // A section header: shown, never chosen.
        auto* header = new QStandardItem(localized(family.title));
        // Without flags the row is neither enabled nor selectable, so mouse and keyboard pass over
        // it.
        header->setFlags(Qt::NoItemFlags);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        items->appendRow(header);
        for (ScoringFormat f : family.formats) {
            auto* item = new QStandardItem(QStringLiteral("   ") + localized(MeetScoringModel::formatName(f)));
            // Headers shift the rows, so a row number is not a format index. If the first family
            // had three formats, they would sit in rows 1 to 3 and the next header in row 4. The
            // case index is stored with the item for that reason.
            item->setData(caseIndex(f), Qt::UserRole);
            items->appendRow(item);
        }
    }
    format->setModel(items);
    for (int row = 0; row < items->rowCount(); ++row) {
        if (items->item(row)->data(Qt::UserRole) == caseIndex(settings.format))
            format->setCurrentIndex(row);
    }
    // The activated signal comes from the user's choice and not from setCurrentIndex, so selecting
    // the stored format above makes no edit. A header carries no user data, which gives an invalid
    // value here and is ignored. The stored index is turned back into a format through allCases,
    // so caseIndex and allCases must agree on the order.
    connect(format, &QComboBox::activated, this, [this, format](int index) {
        const QVariant value = format->itemData(index);
        if (value.isValid())
            m_model.setFormat(allCases<ScoringFormat>().at(size_t(value.toInt())));
    });
    formatRow->addWidget(format, 1);
    formatRow->addStretch(0);
    main->contentLayout()->addLayout(formatRow);
    auto* summary = new QVBoxLayout;
    summary->setSpacing(scoring_tab::px(2, zoom));
    auto* line1 = scoring_tab::small(m_model.summaryLine(), zoom, main);
    line1->setObjectName(QStringLiteral("formatSummary"));
    summary->addWidget(line1);
    if (const QString caps = m_model.capsLine(); !caps.isEmpty())
        summary->addWidget(scoring_tab::small(caps, zoom * 0.95, main, QFont::Medium));
    main->contentLayout()->addLayout(summary);

    // ----- Custom tables -----
    if (settings.format == ScoringFormat::custom) {
        auto* custom = new FormCard(QStringLiteral("Custom tables"),
            QStringLiteral("Points per place, 1st place first, separated by commas or dashes."), content);
        custom->setZoom(zoom);
        // Adds one labelled field bound to a text member of the model through a member pointer, so
        // both tables share the code. The outer lambda may capture by reference because it is
        // called only within refresh().
        const auto tableRow = [&](const QString& title, QString MeetScoringModel::*text, const QString& placeholder,
                                  const QString& name) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(localized(title), custom);
            label->setFixedWidth(scoring_tab::px(70, zoom));
            row->addWidget(label);
            auto* field = new QLineEdit(m_model.*text, custom);
            field->setObjectName(name);
            field->setPlaceholderText(placeholder);
            // Each keystroke goes to the model but not to the database, so a half-typed table
            // survives a redraw without being scored. The member pointer is captured by value
            // because this slot outlives the call to tableRow.
            connect(field, &QLineEdit::textEdited, this, [this, text](const QString& typed) { m_model.*text = typed; });
            row->addWidget(field, 1);
            custom->contentLayout()->addLayout(row);
        };
        tableRow(QStringLiteral("Individual"), &MeetScoringModel::indText, QStringLiteral("20,17,16…"),
            QStringLiteral("individualTable"));
        tableRow(QStringLiteral("Relay"), &MeetScoringModel::relText, QStringLiteral("40,34,32…"),
            QStringLiteral("relayTable"));
        auto* caps = new QHBoxLayout;
        auto* individual = new StepperControl(custom);
        individual->setState(
            m_model.individualCapLabel(), settings.customMaxIndividualScorers, MeetScoringModel::individualCapRange);
        // The stepper reports just a direction; the model works out and stores the new cap. The
        // label and value shown here come from the next redraw.
        connect(individual, &StepperControl::stepped, this, [this](bool up) { m_model.stepIndividualCap(up); });
        auto* relay = new StepperControl(custom);
        relay->setState(m_model.relayCapLabel(), settings.customMaxRelayScorers, MeetScoringModel::relayCapRange);
        connect(relay, &StepperControl::stepped, this, [this](bool up) { m_model.stepRelayCap(up); });
        caps->addWidget(individual);
        caps->addSpacing(scoring_tab::px(16, zoom));
        caps->addWidget(relay);
        caps->addStretch(1);
        custom->contentLayout()->addLayout(caps);
        auto* buttons = new QHBoxLayout;
        auto* apply = new QPushButton(localized(QStringLiteral("Apply tables")), custom);
        apply->setObjectName(QStringLiteral("applyTables"));
        auto* reset = new QPushButton(localized(QStringLiteral("Reset")), custom);
        for (QPushButton* b : {apply, reset})
            b->setFont(kit::font(kit::smallControlSize, zoom));
        connect(apply, &QPushButton::clicked, this, [this] {
            if (m_model.applyTables())
                return;
            // False means nothing was stored, so no database change will bring a redraw and the
            // tab makes its own.
            refresh();
        });
        connect(reset, &QPushButton::clicked, this, [this] {
            // Discards what was typed by loading the texts again. That touches the model alone,
            // hence the explicit refresh().
            m_model.loadTableTexts();
            refresh();
        });
        buttons->addWidget(apply);
        buttons->addWidget(reset);
        buttons->addStretch(1);
        custom->contentLayout()->addLayout(buttons);
        column->addWidget(custom);
    }

    // ----- Options -----
    auto* options = new FormCard(QStringLiteral("Options"), QString(), content);
    options->setZoom(zoom);
    // Each entry pairs a title and current value with the setter to call, so adding an option of
    // this kind means adding one entry.
    const std::tuple<QString, bool, void (MeetScoringModel::*)(bool)> switches[] = {
        {QStringLiteral("Score diving (with the individual table)"), settings.scoreDiving,
            &MeetScoringModel::setScoreDiving},
        {QStringLiteral("Score exhibition swims"), settings.scoreExhibition, &MeetScoringModel::setScoreExhibition},
        {QStringLiteral("Combine genders for team scores"), settings.combineGenders,
            &MeetScoringModel::setCombineGenders},
    };
    for (const auto& [title, value, setter] : switches) {
        auto* box = new QCheckBox(localized(title), options);
        box->setChecked(value);
        // The init-capture copies the member pointer into the slot, which runs long after the loop
        // and its array are gone.
        connect(box, &QCheckBox::toggled, this, [this, setter = setter](bool on) { (m_model.*setter)(on); });
        options->contentLayout()->addWidget(box);
    }
    // Explains why placed bonus swims show no points; whether it applies is the model's decision.
    if (m_model.showsBonusNote())
        options->contentLayout()->addWidget(
            scoring_tab::small(localized(QStringLiteral("The meet's bonus rule says bonus swims don't "
                                           "score; they are placed but earn 0 points.")),
                zoom, options));
    column->addWidget(options);

    // ----- Participating teams -----
    auto* teams = new FormCard(QStringLiteral("Participating teams"),
        QStringLiteral("None ticked = every team with a result scores."), content);
    teams->setZoom(zoom);
    const std::vector<MeetScoringModel::TeamRow> rows = m_model.teams();
    if (rows.empty()) {
        auto* none = new QLabel(localized(QStringLiteral("No teams in the database.")), teams);
        kit::setTextColor(none, kit::secondaryText(none->palette()));
        teams->contentLayout()->addWidget(none);
    }
    for (const MeetScoringModel::TeamRow& row : rows) {
        QString label = row.label;
        // In a check box text a single "&" marks a shortcut letter. Doubling it makes "Fins & Co"
        // appear as written, not with the "&" swallowed. The label is copied first because
        // replace() changes the string in place.
        auto* box = new QCheckBox(label.replace(QLatin1Char('&'), QStringLiteral("&&")), teams);
        box->setChecked(row.ticked);
        // Copied, since the rows vector ends with this call while the slot stays connected.
        const QUuid id = row.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { m_model.setTeam(id, on); });
        teams->contentLayout()->addWidget(box);
    }
    column->addWidget(teams);

    // ----- Recalculate -----
    auto* recalc = new QHBoxLayout;
    auto* button
        = new QPushButton(kit::symbol(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)),
            localized(QStringLiteral("Recalculate points now")), content);
    button->setObjectName(QStringLiteral("recalculate"));
    connect(button, &QPushButton::clicked, this, [this] { m_model.recalculate(); });
    recalc->addWidget(button);
    auto* count = scoring_tab::small(m_model.resultsCountText(), zoom, content);
    // Turns off the wrapping that small() switches on, so the count stays on one line beside the
    // button.
    count->setWordWrap(false);
    recalc->addWidget(count);
    recalc->addStretch(1);
    column->addLayout(recalc);
    column->addStretch(1);
}

// Takes just the store and the meet's ID from the editor; the tab then works through its own
// scoring model. The parent, when given, owns the returned widget.
QWidget* makeScoringTab(MeetEditorModel& editor, double zoom, QWidget* parent)
{
    return new ScoringTab(editor.store(), editor.meetID(), zoom, parent);
}

} // namespace qvl
