#pragma once

// The Database page: the open database and its file with the recent files,
// then the Backups and Merge cards, the Age-up and Purge cards, and the
// import log. Everything it shows and does comes from `DatabasePageModel`;
// the widget lays it out and binds it.

#include "views/database/database_page_frame.h"
#include "views/database/database_page_model.h"

class QPushButton;

namespace qvl {

class DatabaseView : public DatabasePageFrame {
    Q_OBJECT
public:
    explicit DatabaseView(DatabaseStore& store, std::optional<QDateTime> purgeBefore = std::nullopt,
                          QWidget* parent = nullptr);

    DatabasePageModel& model() { return m_model; }
    // The button with this title (as shown), or null.
    QPushButton* button(const QString& title) const;

protected:
    void build(QVBoxLayout* column) override;

private:
    DatabasePageModel m_model;
};

} // namespace qvl
