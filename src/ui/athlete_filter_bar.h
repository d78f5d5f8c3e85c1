#pragma once

// One row of compact controls above an athlete list that edits the page's
// AthleteFilter in place: team (optional), gender, group, age range
// (optional), the status (a three-way picker, or an "Inactive" checkbox),
// a search field (optional), and the database's favourite filters when it
// has some. Every control writes straight into the filter; the page applies
// it. The bar never changes the database.

#include "ui/athlete_filter.h"

#include "model/favorite_filter.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QButtonGroup;

namespace qvl {

class StoreFace;
class SearchField;
class SelectAllIntField;

class AthleteFilterBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showSearch = false;
        bool showAges = false;
        bool showStatus = false; // false: the "Inactive" checkbox
        bool showTeam = false;
    };

    AthleteFilterBar(StoreFace* store, const Options& options, QWidget* parent = nullptr);

    const AthleteFilter& filter() const { return m_filter; }
    void setFilter(const AthleteFilter& filter);
    // Replaces the whole filter by the one the favourite stands for.
    void applyFavorite(const FavoriteFilter& favorite);
    void setZoom(double zoom);

    QComboBox* teamPicker() const { return m_team; }
    QComboBox* genderPicker() const { return m_gender; }
    QComboBox* groupPicker() const { return m_group; }
    QCheckBox* inactiveBox() const { return m_inactive; }
    QToolButton* favoritesButton() const { return m_favorites; }
    SearchField* searchField() const { return m_search; }

Q_SIGNALS:
    void filterChanged(const AthleteFilter& filter);

private:
    void refresh();
    void refreshFavorites();
    void edit(const std::function<void(AthleteFilter&)>& change);

    StoreFace* m_store;
    Options m_options;
    AthleteFilter m_filter;
    QComboBox* m_team = nullptr;
    QComboBox* m_gender;
    QComboBox* m_group;
    QWidget* m_ages = nullptr;
    QLabel* m_agesLabel = nullptr;
    SelectAllIntField* m_lowAge = nullptr;
    SelectAllIntField* m_highAge = nullptr;
    QCheckBox* m_inactive = nullptr;
    QWidget* m_status = nullptr;
    QButtonGroup* m_statusGroup = nullptr;
    SearchField* m_search = nullptr;
    QToolButton* m_favorites;
    double m_zoom = 1.0;
};

} // namespace qvl
