#pragma once
// The dive-table picker apart from its widgets: one board's dives of one
// group, narrowed by a search text, and the selection that is handed back.
// It reads only the built-in table. Each opening starts from group 1, an
// empty search and no selection; changing the group or the search keeps the
// selection, even when it is no longer listed.

#include "analysis/diving/dive_info.h"
#include "model/dd_column.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvl {

class DiveTablePickerModel {
public:
    explicit DiveTablePickerModel(DDColumn column) : m_column(column) {}

    DDColumn column() const { return m_column; }
    int group() const { return m_group; }
    void setGroup(int group) { m_group = group; }
    const QString& search() const { return m_search; }
    void setSearch(const QString& search) { m_search = search; }
    const std::optional<QString>& selection() const { return m_selection; }
    void setSelection(const std::optional<QString>& code) { m_selection = code; }

    // "Dive Table (3 Meter)".
    QString title() const;
    // The listed dives, in table order.
    std::vector<DiveInfo> dives() const;
    // The DD of a listed dive on the board, "%.1f".
    QString ddText(const DiveInfo& dive) const;
    // "No dives in this group from the 1 Meter board."; empty while the list
    // has dives.
    QString emptyText() const;
    // The code Return and "Use Dive" hand back: the selection, never with a
    // voluntary mark.
    std::optional<QString> pickSelection() const { return m_selection; }

private:
    DDColumn m_column;
    int m_group = 1;
    QString m_search;
    std::optional<QString> m_selection;
};

} // namespace qvl
