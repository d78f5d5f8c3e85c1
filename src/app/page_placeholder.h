#pragma once

#include "app/sidebar_sections.h"

#include <QWidget>

class QLabel;

namespace qvl {

// The page the router shows for a page whose own view is not part of the
// program yet: the page's symbol and title, centred, at the page zoom. Each
// page's own view replaces it in the router's table.
class PagePlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PagePlaceholder(SidebarItem page, QWidget* parent = nullptr);

    SidebarItem page() const { return m_page; }
    QLabel* titleLabel() const { return m_title; }

protected:
    bool event(QEvent* event) override;

private:
    void updateSymbol();

    SidebarItem m_page;
    QLabel* m_symbol;
    QLabel* m_title;
};

} // namespace qvl
