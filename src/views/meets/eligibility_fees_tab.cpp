/*
 * Lays out three cards of controls for a meet's limits, rules and fees and keeps them in step with
 * the stored meet. The constructor creates the controls without values, files most of them in maps
 * by enum value and connects each to a model setter. refresh() then walks those maps and fills in
 * what the model reports. It runs once at the end of construction and again whenever the store
 * reports a change, so values shown come from the meet and not from the controls.
 */
#include "views/meets/eligibility_fees_tab.h"

#include "model/localization.h"
#include "store/store_face.h"
#include "ui/form_card.h"
#include "ui/kit_style.h"
#include "ui/optional_date_picker.h"
#include "ui/select_all_fields.h"
#include "views/meets/meet_editor_model.h"
#include "views/meets/meet_form_controls.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvl {

namespace eligibility_fees_tab {
namespace {

using Limit = EligibilityFeesModel::Limit;
using Rule = EligibilityFeesModel::Rule;
using Fee = EligibilityFeesModel::Fee;

int px(double points, double zoom)
{
    return kit::zoomedPixels(points, zoom);
}

} // namespace
} // namespace eligibility_fees_tab

EligibilityFeesTab::EligibilityFeesTab(MeetEditorModel& editor, double zoom, QWidget* parent)
    : QWidget(parent), m_model(editor)
{
    setObjectName(QStringLiteral("eligibilityFeesTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(eligibility_fees_tab::px(12, zoom));

    // ----- Entry limits -----
    auto* limitsCard = new FormCard(QStringLiteral("Entry limits"), QString(), this);
    limitsCard->setZoom(zoom);
    // Captures by reference, which holds because it is called only while the constructor runs. The
    // handler connected inside outlives it and therefore takes its limit by value.
    const auto addLimits = [&](std::initializer_list<eligibility_fees_tab::Limit> limits) {
        auto* row = new QHBoxLayout;
        row->setSpacing(eligibility_fees_tab::px(16, zoom));
        for (const eligibility_fees_tab::Limit limit : limits) {
            auto* stepper = new StepperControl(limitsCard);
            m_limits[limit] = stepper;
            row->addWidget(stepper);
            connect(stepper, &StepperControl::stepped, this, [this, limit](bool up) { m_model.step(limit, up); });
        }
        row->addStretch(1);
        limitsCard->contentLayout()->addLayout(row);
    };
    addLimits({eligibility_fees_tab::Limit::maxIndividual, eligibility_fees_tab::Limit::maxRelay,
               eligibility_fees_tab::Limit::maxCombined});
    auto* note = new QLabel(localized(QStringLiteral("0 = no limit. Session limits are on the Sessions tab.")),
                            limitsCard);
    note->setFont(kit::font(kit::captionSize, zoom));
    kit::setTextColor(note, kit::secondaryText(note->palette()));
    limitsCard->contentLayout()->addWidget(note);
    addLimits({eligibility_fees_tab::Limit::minAgeOpen, eligibility_fees_tab::Limit::minAge10U});
    column->addWidget(limitsCard);

    // ----- Qualifying times & best-time selection -----
    auto* rulesCard = new FormCard(QStringLiteral("Qualifying times & best-time selection"), QString(), this);
    rulesCard->setZoom(zoom);
    // The last rule has no fixed label because its text includes the meet's type; refresh() sets
    // it.
    const std::pair<eligibility_fees_tab::Rule, QString> rules[] = {
        {eligibility_fees_tab::Rule::enforceQualifyingTimes,
         QStringLiteral("Enforce qualifying times when declaring entries")},
        {eligibility_fees_tab::Rule::enterAtMinimumQualifyingTime,
         QStringLiteral("Enter at the minimum qualifying time when qualifying in a non-conforming course")},
        {eligibility_fees_tab::Rule::allowNoTimes, QStringLiteral("Allow NT (no time) entries")},
        {eligibility_fees_tab::Rule::restrictBestTimesToMeetType, QString()},
    };
    for (const auto& [rule, text] : rules) {
        auto* box = new QCheckBox(localized(text), rulesCard);
        m_rules[rule] = box;
        rulesCard->contentLayout()->addWidget(box);
        // The init capture gives the handler its own copy of the rule. Before C++20 a lambda can't
        // capture a structured binding by its plain name.
        connect(box, &QCheckBox::toggled, this, [this, rule = rule](bool on) { m_model.setRule(rule, on); });
    }
    auto* sinceRow = new QHBoxLayout;
    sinceRow->setSpacing(eligibility_fees_tab::px(12, zoom));
    m_since = new OptionalDatePicker(QStringLiteral("Use times swum since"), rulesCard);
    sinceRow->addWidget(m_since);
    // The stored date, not the picker, decides the case. With none stored, the edit counts as
    // switching on and the model stores the current time, whatever date the picker sent. With one
    // stored, only the day is taken over and the time of day stays.
    connect(m_since, &OptionalDatePicker::dateEdited, this, [this](const std::optional<QDateTime>& date) {
        if (!date)
            m_model.setUseTimesSince(false);
        else if (!m_model.meet().eligibility.useTimesSince)
            m_model.setUseTimesSince(true);
        else
            m_model.setUseTimesSinceDay(date->toLocalTime().date());
        // Needed because the stored value can differ from the one the picker just sent, as when
        // switching on stores the current time.
        refresh();
    });
    sinceRow->addWidget(new QLabel(localized(QStringLiteral("Fudge factor %")), rulesCard));
    m_fudge = new SelectAllDoubleField(QStringLiteral("0"), std::nullopt, rulesCard);
    m_fudge->setObjectName(QStringLiteral("fudgeField"));
    m_fudge->setFixedWidth(eligibility_fees_tab::px(60, zoom));
    sinceRow->addWidget(m_fudge);
    sinceRow->addStretch(1);
    connect(m_fudge, &SelectAllDoubleField::valueEdited, this, [this](double value) { m_model.setFudgeFactor(value); });
    rulesCard->contentLayout()->addLayout(sinceRow);
    column->addWidget(rulesCard);

    // ----- Meet host fees -----
    auto* feesCard = new FormCard(QStringLiteral("Meet host fees"), QString(), this);
    feesCard->setZoom(zoom);
    // The row comes back without a parent, so the caller has to pass it to addLayout() or
    // setLayout(), which takes it over. The parent argument is for the cells: the custom ones must
    // belong to the row widget that gets hidden.
    const auto addFees = [&](std::initializer_list<eligibility_fees_tab::Fee> fees, QWidget* parent) {
        auto* row = new QHBoxLayout;
        row->setSpacing(eligibility_fees_tab::px(16, zoom));
        for (const eligibility_fees_tab::Fee fee : fees)
            row->addWidget(feeCell(fee, zoom, parent), 0, Qt::AlignVCenter);
        row->addStretch(1);
        return row;
    };
    feesCard->contentLayout()->addLayout(
        addFees({eligibility_fees_tab::Fee::individualEvent, eligibility_fees_tab::Fee::relayEvent,
                 eligibility_fees_tab::Fee::athleteSurcharge},
                feesCard));
    feesCard->contentLayout()->addLayout(
        addFees({eligibility_fees_tab::Fee::teamSurcharge, eligibility_fees_tab::Fee::facilitySurcharge}, feesCard));
    m_custom = new QCheckBox(localized(QStringLiteral("Use custom team fees instead")), feesCard);
    feesCard->contentLayout()->addWidget(m_custom);
    connect(m_custom, &QCheckBox::toggled, this, [this](bool on) { m_model.setUseCustomFees(on); });
    // A layout can't be hidden, so the three custom fees sit in a widget of their own that
    // refresh() shows or hides as one.
    m_customRow = new QWidget(feesCard);
    m_customRow->setObjectName(QStringLiteral("customFeesRow"));
    QHBoxLayout* customLayout
        = addFees({eligibility_fees_tab::Fee::customIndividual, eligibility_fees_tab::Fee::customRelay,
                   eligibility_fees_tab::Fee::customSurcharge},
                  m_customRow);
    // As the top layout of a widget it would get the style's margins, unlike the nested rows
    // above, and its fields would no longer line up with theirs.
    customLayout->setContentsMargins(0, 0, 0, 0);
    m_customRow->setLayout(customLayout);
    feesCard->contentLayout()->addWidget(m_customRow);
    column->addWidget(feesCard);
    // Takes up the spare height, so the cards stay together at the top.
    column->addStretch(1);

    connect(&editor.store(), &StoreFace::databaseChanged, this, &EligibilityFeesTab::refresh);
    // Has to come after all controls exist: refresh() uses them without null checks, and
    // m_rules.at() throws if the box for the meet type rule has not been added.
    refresh();
}

// Besides building the label and field, this enters the field in m_fees, which is how refresh()
// finds it. Call it once for each fee: a second cell would replace the first in the map, and the
// first would no longer be updated.
QWidget* EligibilityFeesTab::feeCell(eligibility_fees_tab::Fee fee, double zoom, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(eligibility_fees_tab::px(6, zoom));
    layout->addWidget(new QLabel(localized(EligibilityFeesModel::feeTitle(fee)), cell));
    auto* field = new FeeField(cell);
    field->setFixedWidth(eligibility_fees_tab::px(90, zoom));
    // The label is a separate widget and not tied to the field, so the field needs the name itself
    // for screen readers.
    field->setAccessibleName(localized(EligibilityFeesModel::feeTitle(fee)));
    layout->addWidget(field);
    m_fees[fee] = field;
    connect(field, &FeeField::valueEdited, this, [this, fee](double value) { m_model.setFee(fee, value); });
    return cell;
}

void EligibilityFeesTab::refresh()
{
    // This copy serves the values read directly below; the model's getters each fetch the meet
    // again.
    const Meet meet = m_model.meet();
    for (const auto& [limit, stepper] : m_limits)
        stepper->setState(m_model.label(limit), m_model.value(limit), EligibilityFeesModel::range(limit));
    for (const auto& [rule, box] : m_rules)
        showChecked(box, m_model.rule(rule));
    // The meet type is the user's text: "&" must not become a mnemonic.
    m_rules.at(eligibility_fees_tab::Rule::restrictBestTimesToMeetType)
        ->setText(QString(m_model.restrictLabel()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The picker is set only when its date really differs, since this function also runs from
    // within the picker's own dateEdited handler.
    if (m_since->date() != meet.eligibility.useTimesSince)
        m_since->setDate(meet.eligibility.useTimesSince);
    showNumber(m_fudge, meet.eligibility.fudgeFactorPercent);
    for (const auto& [fee, field] : m_fees)
        showNumber(field, m_model.fee(fee));
    showChecked(m_custom, meet.fees.useCustomFees);
    // The check box handler only stores the flag; the row appears or goes here, once the store has
    // reported the change. The five ordinary fees stay visible either way.
    m_customRow->setVisible(meet.fees.useCustomFees);
}

} // namespace qvl
