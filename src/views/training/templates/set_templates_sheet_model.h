#pragma once

// "My Set Templates" apart from its widgets: the coach's own main sets in
// name order, their row texts, adding one from scratch or from the built-in
// library, duplicating and deleting (after a question), and the selection
// with the detail it calls for. Each change is one undoable edit. Main
// thread only.

#include "model/set_template.h"
#include "model/set_template_record.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

namespace qvl {

class StoreFace;

class SetTemplatesSheetModel {
public:
    using Confirm =
        std::function<bool(const QString& message, const QString& informativeText, const QString& confirmTitle)>;

    explicit SetTemplatesSheetModel(StoreFace& store);

    StoreFace& store() const { return m_store; }
    // The application's alert unless set.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& ids) { m_selection = ids; }
    // Makes one template the only selection.
    void select(const QUuid& id) { m_selection = {id}; }
    // One of the IDs (the smallest, so the choice is repeatable); nothing
    // for an empty set.
    void editFirst(const QSet<QUuid>& ids);

    // By name, case-insensitively in the user's locale; equal names keep
    // their stored order.
    QList<SetTemplateRecord> sortedTemplates() const;
    // "Untitled set" for an empty name.
    static QString rowTitle(const SetTemplateRecord& record);
    // "1200 yd · Distance, Sprint", or "… · Any focus".
    static QString rowDetail(const SetTemplateRecord& record);

    // The library's six groups: "Distance" … "Recovery".
    static std::vector<std::pair<QString, std::vector<MainSetTemplate>>> libraryGroups();
    // "Broken 200s (400–1600)".
    static QString libraryItemTitle(const MainSetTemplate& set);

    // "Add Set Template"; the new record becomes the selection.
    void addBlankTemplate();
    void addLibraryTemplate(const MainSetTemplate& set);
    // "Duplicate Set Template(s)"; the copies become the selection.
    void duplicateTemplates(const QSet<QUuid>& ids);
    // Asks, then "Delete Set Template(s)"; the IDs leave the selection.
    void deleteTemplates(const QSet<QUuid>& ids);
    std::pair<QString, QString> deleteQuestion(const QList<SetTemplateRecord>& targets) const;

    // The one selected template that still exists, for the editor.
    std::optional<QUuid> editedTemplate() const;
    // The placeholder when no editor shows: title and message.
    std::pair<QString, QString> placeholder() const;

private:
    StoreFace& m_store;
    Confirm m_confirm;
    QSet<QUuid> m_selection;
};

} // namespace qvl
