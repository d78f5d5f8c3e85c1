/*
 * Shows the predict page: a bar of choices above a result area with either a hint or one card per
 * event. User input goes out to the model, or to the navigation for the meet, and comes back as
 * the model's changed signal, which refills the controls and then updates the result. Because the
 * controls are refilled from that same signal, this is done with their signals blocked or with
 * signals that only the user triggers, so the loop ends there. The cards are expensive to replace
 * and are rebuilt only when the prediction itself differs.
 */
#include "views/performance/predict_view.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/empty_state.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/page_environment.h"
#include "ui/page_navigation.h"
#include "ui/tool_page_frame.h"
#include "ui/ui_scale.h"
#include "ui/windowed_meet_picker.h"
#include "views/performance/performance_widgets.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qvl {

namespace {

// Refills the box and selects `current` again. If that id is no longer among the choices, for
// instance because the team was deleted, row 0 is selected, which is the dash. Clearing and
// filling would otherwise send index changes for the states in between.
void fillTeams(QComboBox* box, const std::vector<std::pair<std::optional<QUuid>, QString>>& choices,
               const std::optional<QUuid>& current)
{
    const QSignalBlocker block(box);
    box->clear();
    int index = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        box->addItem(choices[i].second);
        if (choices[i].first == current)
            index = int(i);
    }
    box->setCurrentIndex(index);
}

} // namespace

PredictView::PredictView(const PageEnvironment& environment, QWidget* parent)
    : PredictView(environment.store, environment.navigation, &environment.dataWindow, &environment.scale, parent)
{
}

PredictView::PredictView(StoreFace& store, PageNavigation& navigation, DataWindowStore* dataWindow,
                         UIScale* scale, QWidget* parent)
    : QWidget(parent), m_model(store, navigation), m_navigation(navigation), m_scale(scale)
{
    setObjectName(QStringLiteral("predictView"));
    // The scale may be null, and the page is then laid out at factor 1. Widths are fixed from the
    // factor read here, so these controls keep them if the scale changes later.
    const double zoom = scale ? scale->contentFactor() : 1.0;
    ToolChoiceBar choices(this, zoom, kit::zoomedPixels(8, zoom));
    QWidget* bar = choices.bar();
    m_meet = new WindowedMeetPicker(dataWindow, localized(QStringLiteral("Meet")),
                                    localized(QStringLiteral("Choose a meet…")), false, bar);
    m_meet->setMaximumWidth(kit::zoomedPixels(340, zoom));
    choices.line()->addWidget(m_meet);
    m_teamA = new QComboBox(bar);
    m_teamA->setFixedWidth(kit::zoomedPixels(140, zoom));
    choices.addLabelled(localized(QStringLiteral("Team A")), m_teamA);
    m_teamB = new QComboBox(bar);
    m_teamB->setFixedWidth(kit::zoomedPixels(140, zoom));
    choices.addLabelled(localized(QStringLiteral("Team B")), m_teamB);
    m_perTeam = new QSpinBox(bar);
    // The same limits as in the model's setPerTeam(). The start value is set before the signal is
    // connected, so it does not travel back to the model.
    m_perTeam->setRange(1, 6);
    m_perTeam->setPrefix(localized(QStringLiteral("Swims/team: ")));
    m_perTeam->setValue(int(m_model.perTeam()));
    choices.line()->addWidget(m_perTeam);
    m_predict = new QPushButton(kit::symbol(QStringLiteral("wand.and.stars"), palette().buttonText().color()),
                                localized(QStringLiteral("Predict")), bar);
    choices.line()->addWidget(m_predict);
    // Must come before showPrediction() below, which puts its widgets into this area and its
    // layout.
    m_result = choices.finish(m_resultLayout);

    // The meet is written to the navigation, not to the model; the model passes on the
    // navigation's change, and that refreshes this page.
    connect(m_meet, &WindowedMeetPicker::selectionChanged, this,
            [this](const std::optional<QUuid>& id) { m_navigation.setMeetID(id); });
    // Turns a row into a team id by reading the model's list again, so rows and list must have the
    // same order; refreshControls() refills the boxes on each change to keep it so. Row 0 and an
    // index out of range, such as -1, both give no team.
    const auto teamAt = [this](int i) {
        const auto choices = m_model.teamChoices();
        return i >= 0 && size_t(i) < choices.size() ? choices[size_t(i)].first : std::nullopt;
    };
    // activated is sent for the user's choice only, not for setCurrentIndex(), so refilling a box
    // does not set a team.
    connect(m_teamA, &QComboBox::activated, this, [this, teamAt](int i) { m_model.setTeamA(teamAt(i)); });
    connect(m_teamB, &QComboBox::activated, this, [this, teamAt](int i) { m_model.setTeamB(teamAt(i)); });
    connect(m_perTeam, &QSpinBox::valueChanged, this, [this](int value) { m_model.setPerTeam(value); });
    connect(m_predict, &QPushButton::clicked, this, [this] { m_model.predict(); });
    connect(&m_model, &PredictPageModel::changed, this, [this] {
        refreshControls();
        showPrediction();
    });

    // The model has sent no signal yet, so the first fill is done by hand.
    refreshControls();
    showPrediction();
}

// The swims-per-team box is left out: it is the one control here that is not refilled from the
// model, since its own value is what feeds the model.
void PredictView::refreshControls()
{
    {
        // Setting the selection could otherwise report a choice and write it to the navigation in
        // the middle of a refresh. The block ends with this scope.
        const QSignalBlocker block(m_meet);
        m_meet->setMeets(m_model.meetChoices());
        m_meet->setSelection(m_navigation.meetID());
    }
    const auto teams = m_model.teamChoices();
    fillTeams(m_teamA, teams, m_model.teamA());
    fillTeams(m_teamB, teams, m_model.teamB());
    m_predict->setEnabled(m_model.canPredict());
}

void PredictView::showPrediction()
{
    // Only a new prediction rebuilds the cards; other changes leave them.
    if (m_built && m_lastShown == m_model.predicted())
        return;
    // Needed for the first call: the prediction and the last one shown are then both empty and
    // thus equal, and without this flag the hint would not be built.
    m_built = true;
    m_lastShown = m_model.predicted();
    // The old scroll area is deleted together with the cards it owns. Titles and empty-event lines
    // are read anew below, so they show the database as it was when the cards were built.
    clearLayout(m_resultLayout);
    const double zoom = m_scale ? m_scale->contentFactor() : 1.0;
    const auto& events = m_model.predicted();
    if (events.empty()) {
        auto* empty = new EmptyState(PredictPageModel::emptyIcon(), PredictPageModel::emptyTitle(),
                                     PredictPageModel::emptyMessage(), m_result);
        empty->setZoom(zoom);
        m_resultLayout->addWidget(empty);
        return;
    }
    QVBoxLayout* columnLayout = addCardColumn(m_resultLayout, m_result, zoom, false);
    QWidget* column = columnLayout->parentWidget();
    auto* totals = new QLabel(PredictPageModel::totalsLine(events), column);
    totals->setTextFormat(Qt::PlainText);
    totals->setFont(kit::font(kit::title2Size, zoom, QFont::DemiBold));
    totals->setContentsMargins(0, 0, 0, kit::zoomedPixels(4, zoom));
    columnLayout->addWidget(totals);
    const QColor secondary = kit::secondaryText(palette());
    // Fixed-width digits let the times of different rows line up. Only the size is taken from the
    // callout style.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(kit::font(kit::calloutSize, zoom).pointSizeF());
    for (const PredictedEvent& event : events) {
        auto* card = new FormCard(m_model.eventTitle(event), QString(), column);
        card->setZoom(zoom);
        // An event without swims keeps its card and says why it is empty, so that it does not seem
        // to have been left out.
        if (event.swims.empty()) {
            auto* none = new QLabel(m_model.emptyEventText(), card);
            none->setObjectName(QStringLiteral("emptyEventText"));
            none->setTextFormat(Qt::PlainText);
            none->setWordWrap(true);
            none->setFont(kit::font(kit::calloutSize, zoom));
            kit::setTextColor(none, secondary);
            card->contentLayout()->addWidget(none);
        }
        for (const PredictedSwim& swim : event.swims) {
            const PredictedSwimTexts texts = PredictPageModel::swimTexts(swim);
            auto* row = new QHBoxLayout;
            // A width above 0 makes a right-aligned column of that size before zoom, so places and
            // points line up from row to row; 0 lets the label take the width of its text.
            const auto label = [&](const QString& text, int width, bool secondaryText) {
                auto* l = new QLabel(text, card);
                l->setTextFormat(Qt::PlainText);
                l->setFont(kit::font(kit::calloutSize, zoom));
                if (width > 0) {
                    l->setFixedWidth(kit::zoomedPixels(width, zoom));
                    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                if (secondaryText)
                    kit::setTextColor(l, secondary);
                return l;
            };
            row->addWidget(label(texts.place, 24, true));
            row->addWidget(label(texts.name, 0, false));
            row->addWidget(label(texts.team, 0, true));
            // The stretch takes up the spare width and pushes the time and points to the right
            // edge.
            row->addStretch(1);
            QLabel* time = label(texts.time, 0, false);
            // Replaces the callout font that the helper has just set.
            time->setFont(digits);
            row->addWidget(time);
            row->addWidget(label(texts.points, 26, true));
            card->contentLayout()->addLayout(row);
        }
        columnLayout->addWidget(card);
    }
    // Keeps the cards together at the top when they do not fill the height.
    columnLayout->addStretch(1);
}

} // namespace qvl
