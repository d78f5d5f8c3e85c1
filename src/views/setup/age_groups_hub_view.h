#pragma once

// The Age Groups page: a two-way switch between the built-in age-group
// systems (the list with the database's system tagged "default", and the
// shown system's rules, bands and two actions) and the custom age groups
// page, made afresh each time its tab is shown. The shown system is taken
// from the database each time the page comes into view. Everything shown
// comes from AgeGroupsHubModel; the widget lays it out and binds it. Main
// thread only.

#include "ui/table_page_frame.h"
#include "views/setup/age_groups_hub_model.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

class QListWidget;
class QStackedLayout;
class QTabBar;

namespace qvl {

class CustomAgeGroupsView;

class AgeGroupsHubView : public TablePageFrame {
    Q_OBJECT
public:
    explicit AgeGroupsHubView(StoreFace& store, QWidget* parent = nullptr);

    AgeGroupsHubModel& model() { return m_model; }

    // ----- parts, for tests -----
    QTabBar* tabBar() const { return m_tabs; }
    QListWidget* systemsList() const { return m_systems; }
    QWidget* systemDetail() const { return m_detail; }
    QPushButton* useAsDefaultButton() const { return m_useAsDefault; }
    QPushButton* createGroupsButton() const { return m_createGroups; }
    // Null unless its tab shows.
    CustomAgeGroupsView* customAgeGroups() const;

protected:
    QWidget* buildBody() override;
    void refreshPage() override;
    void showEvent(QShowEvent* event) override;

private:
    void showDetail();

    AgeGroupsHubModel m_model;
    QTabBar* m_tabs = nullptr;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_systemsPage = nullptr;
    QListWidget* m_systems = nullptr;
    QWidget* m_detailHolder = nullptr;
    QPointer<QWidget> m_detail;
    QString m_detailShows;
    QPointer<QPushButton> m_useAsDefault;
    QPointer<QPushButton> m_createGroups;
    QPointer<CustomAgeGroupsView> m_custom;
};

} // namespace qvl
