/*
 * Declares a widget that holds its model by value and keeps plain pointers to its controls, all
 * null until they are assigned. It can be built from a page environment or directly from a store
 * and a zoom factor.
 */
#pragma once

// The "NCAA Standards" page: season, division (with the default-division
// star), gender and course, the standards table, the team's qualifiers and
// the trademark notice, binding `NCAAStandardsModel`.

#include "views/tools/ncaa/ncaa_standards_model.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QStackedWidget;
class QTableWidget;
class QToolButton;

namespace qvl {

class EmptyState;
struct PageEnvironment;

class NCAAStandardsView : public QWidget {
    Q_OBJECT
public:
    explicit NCAAStandardsView(const PageEnvironment& environment, QWidget* parent = nullptr);
    NCAAStandardsView(StoreFace& store, double zoom, QWidget* parent = nullptr);
    ~NCAAStandardsView() override;

    NCAAStandardsModel& model() { return m_model; }
    QToolButton* starButton() const { return m_star; }
    QTableWidget* standardsTable() const { return m_table; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshQualifiers();

    // As a member, the model is destroyed before QWidget's destructor deletes any remaining child
    // widgets, so a child that signals while being deleted must not reach it.
    NCAAStandardsModel m_model;
    // There is no default here, so each constructor has to set it.
    double m_zoom;
    QButtonGroup* m_seasons = nullptr;
    QButtonGroup* m_divisions = nullptr;
    QButtonGroup* m_genders = nullptr;
    QToolButton* m_star = nullptr;
    QComboBox* m_course = nullptr;
    QTableWidget* m_table = nullptr;
    QComboBox* m_team = nullptr;
    QCheckBox* m_converted = nullptr;
    QCheckBox* m_inactive = nullptr;
    QStackedWidget* m_qualifierStack = nullptr;
    QWidget* m_chooseTeam = nullptr;
    QWidget* m_noCuts = nullptr;
    QTableWidget* m_qualifierTable = nullptr;
};

} // namespace qvl
