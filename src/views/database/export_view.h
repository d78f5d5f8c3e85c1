#pragma once

// The Export page: the meet and team chosen once at the top, then nine cards
// in three columns, one per kind of file. Everything it shows and does comes
// from `ExportPageModel`; the widget lays it out and binds it.

#include "views/database/database_page_frame.h"
#include "views/database/export_page_model.h"

class QPushButton;

namespace qvl {

class ExportView : public DatabasePageFrame {
    Q_OBJECT
public:
    ExportView(StoreFace& store, PageNavigation& navigation, QWidget* parent = nullptr);

    ExportPageModel& model() { return m_model; }
    // The button with this title (as shown), or null.
    QPushButton* button(const QString& title) const;

protected:
    void build(QVBoxLayout* column) override;
    void showEvent(QShowEvent* event) override;

private:
    void openOfficialsSheet();

    ExportPageModel m_model;
};

} // namespace qvl
