#pragma once

// The "Lanes & Bonus" tab: the lane setup card above the bonus rule card.
// Each card redraws its controls from the database after every change.

#include "views/meets/bonus_rule_model.h"
#include "views/meets/lane_config_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace qvl {

class StoreFace;
class FormCard;
class MeetEditorModel;

// Asks before a change that cannot be told apart from the user's own typing
// afterwards; the arguments are the message, the informative text and the
// confirm button's title. True when the user confirmed.
using ConfirmAsk = std::function<bool(const QString&, const QString&, const QString&)>;

class LaneConfigCard : public QWidget {
    Q_OBJECT
public:
    LaneConfigCard(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent = nullptr);

    void refresh();
    LaneConfigModel& model() { return m_model; }
    // The alert asked before re-assigning; the application's alert by default.
    void setConfirm(ConfirmAsk confirm) { m_confirm = std::move(confirm); }
    // Presses the re-assign button's action (asks first).
    void reassign();

private:
    LaneConfigModel m_model;
    double m_zoom;
    ConfirmAsk m_confirm;
    FormCard* m_card;
    QPointer<QWidget> m_content;
};

class BonusRuleCard : public QWidget {
    Q_OBJECT
public:
    BonusRuleCard(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent = nullptr);

    void refresh();
    BonusRuleModel& model() { return m_model; }

private:
    BonusRuleModel m_model;
    StoreFace& m_store;
    double m_zoom;
    FormCard* m_card;
    QPointer<QWidget> m_content;
};

class LaneBonusTab : public QWidget {
    Q_OBJECT
public:
    LaneBonusTab(StoreFace& store, const QUuid& meetID, double zoom, QWidget* parent = nullptr);

    LaneConfigCard* laneCard() const { return m_lanes; }
    BonusRuleCard* bonusCard() const { return m_bonus; }

private:
    LaneConfigCard* m_lanes;
    BonusRuleCard* m_bonus;
};

// The maker of the meet editor's "Lanes & Bonus" tab.
QWidget* makeLaneBonusTab(MeetEditorModel& editor, double zoom, QWidget* parent);

} // namespace qvl
