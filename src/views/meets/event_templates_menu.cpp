/*
 * Builds the "Templates" button of the events editor and connects its menu items to the edits they
 * run. Choosing a template or the entry-to-result copy runs one named store mutation, while
 * copying from another meet opens a sheet instead. The meet's ID is fixed when the menu is built,
 * but the event kind is read from the model at the moment an item is chosen. A separate setter and
 * getter share a data window pointer.
 */
#include "views/meets/event_templates_menu.h"

#include "model/localization.h"
#include "model/team_database.h"
#include "store/store_face.h"
#include "ui/kit_style.h"
#include "views/meets/copy_events_sheet.h"
#include "views/meets/event_templates_edits.h"
#include "views/meets/meet_events_editor_model.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace qvl {

namespace event_templates_menu {
namespace {

// Null until setEventTemplatesDataWindow is called, and not owned here. makeEventTemplatesMenu
// uses the window passed to it instead of this one.
DataWindowStore* g_dataWindow = nullptr;

// Menu texts show "&" as itself rather than as a mnemonic.
QString menuText(const QString& text)
{
    // Works on a copy because replace changes the string in place. "10&U" becomes "10&&U", which
    // Qt draws as "10&U"; callers translate first, so the doubled sign never reaches the lookup.
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace
} // namespace event_templates_menu

void setEventTemplatesDataWindow(DataWindowStore* dataWindow)
{
    event_templates_menu::g_dataWindow = dataWindow;
}

DataWindowStore* eventTemplatesDataWindow()
{
    return event_templates_menu::g_dataWindow;
}

QToolButton* makeEventTemplatesMenu(MeetEventsEditorModel& model, QWidget& editor, DataWindowStore& dataWindow,
                                    double zoom)
{
    StoreFace& store = model.store();
    const QUuid meetID = model.meetID();

    auto* button = new QToolButton(&editor);
    button->setObjectName(QStringLiteral("eventTemplatesButton"));
    button->setText(localized(QStringLiteral("Templates")));
    button->setIcon(kit::symbol(QStringLiteral("wand.and.stars"), editor.palette().color(QPalette::ButtonText)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    // Parented to the button because setMenu does not take ownership; the button in turn belongs
    // to the editor, so all of it goes when the editor does.
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("eventTemplatesMenu"));
    // QMenu does not show the tooltips of its actions by default, and the preset descriptions are
    // set as tooltips.
    menu->setToolTipsVisible(true);

    for (QuickEventTemplate list : allQuickEventTemplates()) {
        // The editor is the context object, so the connection ends with it. The model and the
        // store are captured by reference and must live at least as long.
        menu->addAction(event_templates_menu::menuText(localized(quickEventTemplateTitle(list))), &editor,
                        [&model, &store, meetID, list] {
                            // Read on each click, so a switch between entry and result events
                            // after the menu was built is respected.
                            const EventKind kind = model.kind();
                            (void)store.mutate(quickTemplateActionName(), [&](TeamDatabase& database) {
                                addQuickTemplateEvents(database, list, kind, meetID);
                            });
                        });
    }
    menu->addSeparator();
    menu->addSection(localized(QStringLiteral("Harnel templates")));
    for (PresetMeetTemplate preset : allPresetMeetTemplates()) {
        QAction* action = menu->addAction(
            event_templates_menu::menuText(localized(rawValue(preset))), &editor, [&model, &store, meetID, preset] {
                const EventKind kind = model.kind();
                (void)store.mutate(presetActionName(preset),
                                   [&](TeamDatabase& database) { addPresetEvents(database, preset, kind, meetID); });
            });
        action->setToolTip(localized(presetTemplateHelp(preset)));
    }
    menu->addSeparator();
    // The sheet gets the editor as a pointer, so the action checks that it still exists before
    // opening. The zoom is the value from when the menu was built.
    QPointer<QWidget> guard(&editor);
    DataWindowStore* window = &dataWindow;
    menu->addAction(localized(QStringLiteral("Copy events from another meet\u2026")), &editor,
                    [&model, guard, window, zoom] {
                        if (!guard)
                            return;
                        openCopyEventsSheet(model.store(), *window, model.meetID(), model.kind(), zoom, guard.data());
                    });
    menu->addAction(localized(QStringLiteral("Copy Entry events to Result events")), &editor, [&store, meetID] {
        (void)store.mutate(copyEventsActionName(),
                           [&](TeamDatabase& database) { copyEntryEventsToResultEvents(database, meetID); });
    });
    button->setMenu(menu);
    return button;
}

} // namespace qvl
