/*
 * Builds the push dialog around SeasonPlanPushModel: pickers write the team and group choices into
 * the model, and refresh() then redraws what depends on them. The constructor prefills the model,
 * lays out a team picker, one combo box per training group of the plan's split days and a warning
 * line, and ends with a first refresh(). Later refreshes come from the pickers and from the
 * store's databaseChanged signal. The Push button hands over to the model and closes the dialog.
 */
#include "views/training/season/season_plan_push_sheet.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "views/training/common/practice_pickers.h"
#include "views/training/season/season_plan_colors.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qvl {

SeasonPlanPushSheet::SeasonPlanPushSheet(StoreFace& store, const QUuid& planID, double zoom, QWidget* parent)
    : QDialog(parent), m_model(store, planID), m_zoom(zoom)
{
    setObjectName(QStringLiteral("seasonPlanPushSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(localized(QStringLiteral("Push to Practice Calendar")));
    setFixedWidth(kit::zoomedPixels(520, zoom));
    // Must come before the widgets are filled: the team picker's binding and the first refresh()
    // read the team and group map set here.
    m_model.prefill();

    auto* layout = new QVBoxLayout(this);
    const int pad = kit::zoomedPixels(20, zoom);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(kit::zoomedPixels(10, zoom));
    auto* title = new QLabel(localized(QStringLiteral("Push to Practice Calendar")), this);
    title->setFont(kit::font(kit::title3Size, zoom, QFont::Bold));
    layout->addWidget(title);
    auto* description = new QLabel(m_model.descriptionLine(), this);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    kit::setTextColor(description, kit::secondaryText(palette()));
    layout->addWidget(description);

    m_team = new PracticeTeamPicker(store, localized(QStringLiteral("Team")),
                                    ValueBinding<std::optional<QUuid>>{[this] { return m_model.teamID; },
                                                                       [this](const std::optional<QUuid>& id) {
                                                                           // The team is stored first because refresh()
                                                                           // rebuilds the group choices and the warning from
                                                                           // it. Existing group mappings are left as they are.
                                                                           m_model.teamID = id;
                                                                           refresh();
                                                                       }},
                                    localized(QStringLiteral("Unassigned")), this);
    layout->addWidget(m_team);

    // Read once, so the set of combo boxes is fixed for the dialog's life; refresh() changes their
    // items but adds no rows. A plan without split days gets no mapping section.
    const std::vector<TrainingGroup> groups = m_model.trainingGroups();
    if (!groups.empty()) {
        auto* heading = new QLabel(localized(QStringLiteral("Group split days")), this);
        heading->setFont(kit::font(kit::headlineSize, zoom, QFont::DemiBold));
        layout->addWidget(heading);
        auto* help = new QLabel(localized(QStringLiteral("Map each training group to a practice group to write one "
                                                         "entry per group; leave all unmapped to write one practice "
                                                         "per day.")),
                                this);
        help->setWordWrap(true);
        kit::setTextColor(help, kit::secondaryText(palette()));
        layout->addWidget(help);
        auto* form = new QFormLayout();
        for (TrainingGroup group : groups) {
            auto* picker = new QComboBox(this);
            picker->setObjectName(QStringLiteral("groupPicker ") + rawValue(group));
            connect(picker, &QComboBox::activated, this, [this, picker, group] {
                // The "Not mapped" item carries an invalid QVariant, which becomes nullopt here
                // and makes setGroup() remove the mapping.
                const QVariant data = picker->currentData();
                m_model.setGroup(group, data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt);
                refresh();
            });
            form->addRow(localized(rawValue(group)), picker);
            m_groups[group] = picker;
        }
        layout->addLayout(form);
    }

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("pushWarning"));
    m_warning->setWordWrap(true);
    m_warning->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(m_warning, offTargetColor().resolved(this));
    layout->addWidget(m_warning);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("pushCancel"));
    m_push = new QPushButton(localized(QStringLiteral("Push")), this);
    m_push->setObjectName(QStringLiteral("pushButton"));
    m_push->setDefault(true);
    m_push->setAutoDefault(true);
    // A push button in a dialog is auto-default unless told otherwise, and would take Return while
    // focused; switching it off here leaves Return to Push.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_push, &QPushButton::clicked, this, [this] {
        // The dialog closes as accepted whatever count push() returns, zero included.
        m_model.push();
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(m_push);
    layout->addLayout(buttons);
    connect(&store, &StoreFace::databaseChanged, this, &SeasonPlanPushSheet::refresh);
    refresh();
}

QComboBox* SeasonPlanPushSheet::groupPicker(TrainingGroup group) const
{
    const auto found = m_groups.find(group);
    return found == m_groups.end() ? nullptr : found->second;
}

void SeasonPlanPushSheet::refresh()
{
    m_team->refresh();
    const std::vector<SeasonPlanPushModel::GroupChoice> choices = m_model.groupChoices();
    for (const auto& [group, picker] : m_groups) {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // changes from reaching listeners as if a user had picked something.
        const QSignalBlocker block(picker);
        picker->clear();
        for (const SeasonPlanPushModel::GroupChoice& choice : choices)
            picker->addItem(choice.text, choice.groupID ? QVariant(*choice.groupID) : QVariant());
        // Position 0 is "Not mapped" because groupChoices() puts it first; findData() gives -1 for
        // an ID that is not in the list.
        const auto mapped = m_model.groupMap.find(group);
        // A mapping the current team does not offer shows as no selection
        // and is still written.
        picker->setCurrentIndex(mapped == m_model.groupMap.end() ? 0 : picker->findData(QVariant(mapped->second)));
    }
    const QString warning = m_model.warningText();
    m_warning->setText(warning);
    // Hidden when empty, so the line takes no room in the layout.
    m_warning->setVisible(!warning.isEmpty());
}

} // namespace qvl
