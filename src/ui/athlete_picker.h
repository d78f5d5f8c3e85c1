#pragma once

// A searchable list from which the user chooses one athlete: the active
// athletes of an optional team and gender, narrowed by the search text, with
// the chosen athlete kept in the list even when inactive. Choosing a row
// writes the athlete's id into the selection; nothing else is written.

#include "model/athlete.h"

#include <QWidget>

#include <optional>

class QListWidget;

namespace qvl {

class StoreFace;
class SearchField;

class AthletePicker : public QWidget {
    Q_OBJECT
public:
    explicit AthletePicker(StoreFace* store, QWidget* parent = nullptr);

    // Item data of the rows: the athlete's id and whether it is inactive.
    static constexpr int idRole = Qt::UserRole;
    static constexpr int inactiveRole = Qt::UserRole + 1;
    static constexpr int detailRole = Qt::UserRole + 2;

    void setTeamID(const std::optional<QUuid>& teamID);
    void setGender(const std::optional<Gender>& gender);
    const std::optional<QUuid>& selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid>& selection);
    void setZoom(double zoom);

    SearchField* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    // The athletes listed now, in order.
    const QList<Athlete>& candidates() const { return m_candidates; }
    // The width the widest row needs to show its name, tag, gender and age
    // whole, and the list's width around rows that wide.
    int rowWidthNeeded() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged(const std::optional<QUuid>& selection);

private:
    void refresh();

    StoreFace* m_store;
    std::optional<QUuid> m_teamID;
    std::optional<Gender> m_gender;
    std::optional<QUuid> m_selection;
    SearchField* m_search;
    QListWidget* m_list;
    QList<Athlete> m_candidates;
    class AthleteRowDelegate* m_delegate;
    double m_zoom = 1.0;
};

} // namespace qvl
