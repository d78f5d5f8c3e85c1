#pragma once

// The Filters popover of the Athletes page: a popup under the Filters button
// that edits a working copy of the page's filter (team, gender, group, ages,
// status, or a favourite's values) and hands it back through `apply`. Return
// applies, Escape or a click outside drops the copy. It writes nothing
// itself. Main thread only.

#include "views/roster/athletes_filters_draft.h"

#include <QFrame>

#include <functional>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QToolButton;

namespace qvl {

class StoreFace;
class SelectAllIntField;

class AthleteFiltersPopover : public QFrame {
    Q_OBJECT
public:
    using Apply = std::function<void(const AthleteFilter&)>;

    AthleteFiltersPopover(StoreFace& store, const AthleteFilter& filter, Apply apply, double zoom,
                          QWidget* parent = nullptr);

    const AthleteFiltersDraft& draft() const { return m_draft; }
    // Shows the popup under `anchor`, its leading edges lined up.
    void showBelow(QWidget* anchor);

    void useFavorite(const FavoriteFilter& favorite);
    void clear();
    void applyChanges();

    // ----- parts, for tests -----
    QComboBox* teamPicker() const { return m_team; }
    QComboBox* genderPicker() const { return m_gender; }
    QComboBox* groupPicker() const { return m_group; }
    SelectAllIntField* lowAgeField() const { return m_lowAge; }
    SelectAllIntField* highAgeField() const { return m_highAge; }
    QButtonGroup* statusButtons() const { return m_status; }
    // Null without favourites.
    QToolButton* favoritesButton() const { return m_favorites; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* clearButton() const { return m_clear; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showDraft();
    void readAges();

    StoreFace& m_store;
    AthleteFiltersDraft m_draft;
    Apply m_applyAction;
    bool m_done = false;
    QComboBox* m_team = nullptr;
    QComboBox* m_gender = nullptr;
    QComboBox* m_group = nullptr;
    SelectAllIntField* m_lowAge = nullptr;
    SelectAllIntField* m_highAge = nullptr;
    QButtonGroup* m_status = nullptr;
    QToolButton* m_favorites = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_apply = nullptr;
};

} // namespace qvl
