#pragma once

#include "app/sidebar_sections.h"

#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace qvl {

class BrandMark;

// One page button of the icon rail: the page's symbol (16 points) in a
// 36 × 32 frame, in the accent colour on an 18 % accent face when selected.
// Its help text and accessible name are `railHelpText`; it reports itself
// checked while selected.
class RailButton : public QToolButton {
    Q_OBJECT
public:
    RailButton(SidebarItem page, const QString& sectionTitle, QWidget* parent = nullptr);

    SidebarItem page() const { return m_page; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    SidebarItem m_page;
    bool m_selected = false;
    bool m_keyboardFocus = false;
};

// The narrow column that stands in for the hidden sidebar: the brand mark as
// the expand button ("Show Sidebar"), then one button per visible page,
// section by section, with a divider before each section after the first
// that has pages. 56 points wide, on the brand's wash.
class SidebarIconRail : public QWidget {
    Q_OBJECT
public:
    SidebarIconRail(std::vector<SidebarSection> sections, SidebarItem selection,
                    std::function<void(SidebarItem)> select, std::function<void()> expand,
                    QWidget* parent = nullptr);

    void setSections(std::vector<SidebarSection> sections);
    void setSelection(SidebarItem selection);

    const std::vector<SidebarSection>& sections() const { return m_sections; }
    SidebarItem selection() const { return m_selection; }
    QToolButton* expandButton() const { return m_expand; }
    QList<RailButton*> pageButtons() const;
    // How many dividers separate sections in the page column.
    int sectionDividerCount() const { return m_dividers; }

    // The expand button's help text, with this platform's shortcut.
    static QString expandHelpText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    std::vector<SidebarSection> m_sections;
    SidebarItem m_selection;
    std::function<void(SidebarItem)> m_select;
    QToolButton* m_expand = nullptr;
    QWidget* m_pages = nullptr;
    QVBoxLayout* m_pagesLayout = nullptr;
    int m_dividers = 0;
};

} // namespace qvl
