#pragma once

// The compact drop-down that restricts one report filter to a set of values:
// an all entry that empties the set, a divider, and one checkable entry per
// choice. Its text is the summary of the chosen entries. It keeps no
// selection of its own: it reads and writes the bound set each time.

#include "reports/settings/report_set_menu_summary.h"

#include <QToolButton>

#include <functional>
#include <set>
#include <vector>

class QMenu;

namespace qvl {

class ReportSetMenuButton : public QToolButton {
    Q_OBJECT
public:
    ReportSetMenuButton(QString title, QString allLabel, bool showsTitle, QWidget* parent = nullptr);

    // Binds the menu to its choices and to the set it edits.
    template <class Value>
    void bind(std::vector<ReportChoice<Value>> choices, std::function<std::set<Value>()> get,
              std::function<void(const std::set<Value>&)> set)
    {
        m_labels.clear();
        for (const ReportChoice<Value>& choice : choices)
            m_labels << choice.label;
        m_summary = [=, this] { return reportSetMenuSummary(m_title, m_allLabel, choices, get(), m_showsTitle); };
        m_isOn = [=](int i) { return get().count(choices[size_t(i)].value) > 0; };
        m_toggle = [=](int i, bool on) { set(reportSetMenuToggled(get(), choices[size_t(i)].value, on)); };
        m_clear = [=] { set({}); };
        refresh();
    }

    // The button text again from the bound set.
    void refresh();
    // The menu rebuilt from the bound set (done each time it opens).
    QMenu* rebuiltMenu();

private:
    QString m_title;
    QString m_allLabel;
    bool m_showsTitle = false;
    QStringList m_labels;
    std::function<QString()> m_summary;
    std::function<bool(int)> m_isOn;
    std::function<void(int, bool)> m_toggle;
    std::function<void()> m_clear;
    QMenu* m_menu = nullptr;
};

// A text as a menu or button title: "&" doubled, so it shows as written.
QString literalActionText(const QString& text);

} // namespace qvl
