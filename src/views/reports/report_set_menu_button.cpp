/*
 * Shows a filter's set as a button text and a menu, both derived from the callbacks that bind()
 * installs. The menu is filled anew each time it is about to show, while the text is updated by
 * refresh() after each choice. A set changed from elsewhere needs a call of refresh() to show in
 * the text.
 */
#include "views/reports/report_set_menu_button.h"

#include "model/localization.h"

#include <QMenu>

namespace qvl {

QString literalActionText(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

ReportSetMenuButton::ReportSetMenuButton(QString title, QString allLabel, bool showsTitle, QWidget* parent)
    : QToolButton(parent), m_title(std::move(title)), m_allLabel(std::move(allLabel)), m_showsTitle(showsTitle)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_menu = new QMenu(this);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &ReportSetMenuButton::rebuiltMenu);
    refresh();
}

void ReportSetMenuButton::refresh()
{
    // Before bind() there is no summary callback, so the button shows the all label.
    const QString summary = m_summary ? m_summary() : localized(m_allLabel);
    setText(literalActionText(summary));
}

QMenu* ReportSetMenuButton::rebuiltMenu()
{
    m_menu->clear();
    m_menu->addAction(literalActionText(localized(m_allLabel)), this, [this] {
        if (m_clear)
            m_clear();
        refresh();
    });
    m_menu->addSeparator();
    // The index i links an entry to its choice in the bound callbacks, so the labels must keep the
    // order of the choices.
    for (int i = 0; i < m_labels.size(); ++i) {
        QAction* action = m_menu->addAction(literalActionText(localized(m_labels[i])));
        action->setCheckable(true);
        // Checked before the connection below is made, so filling the menu doesn't toggle the
        // bound set.
        action->setChecked(m_isOn && m_isOn(i));
        connect(action, &QAction::toggled, this, [this, i](bool on) {
            if (m_toggle)
                m_toggle(i, on);
            refresh();
        });
    }
    return m_menu;
}

} // namespace qvl
