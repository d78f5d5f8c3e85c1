#pragma once
// The template editor apart from its widgets: the list of templates (the
// built-ins, then the user's own as stored on this computer), the selected
// one and its working copy, which is stored at every change when it is one
// of the user's own; new, duplicate and delete; the columns card (add, move,
// remove, rename, swimmer number, fixed text) and the layout and formats
// settings, where the file extension follows the separator. Built-in
// templates are never written. Main thread only.

#include "reports/entries_export/entries_csv_template.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace qvl {

class UserDefaults;

class EntriesCSVTemplateEditorModel {
public:
    // Asks before deleting: message, informative text, confirm title; true
    // for the confirm button. The application's alert by default.
    using Confirm = std::function<bool(const QString&, const QString&, const QString&)>;

    explicit EntriesCSVTemplateEditorModel(UserDefaults& defaults, Confirm confirm = {});

    // ----- texts -----
    static QString title() { return QStringLiteral("Entries Spreadsheet Templates"); }
    static QString builtInBanner();
    static QString autosaveNote();
    static QString columnsSubtitle();
    QString columnsTitle() const;
    // The field's menu text, with the swimmer number for a relay-swimmer
    // field ("Relay Swimmer Last Name 2").
    static QString columnLabel(const EntriesCSVColumn& column);

    // ----- the list -----
    const std::vector<EntriesCSVTemplate>& templates() const { return m_templates; }
    std::vector<const EntriesCSVTemplate*> builtInTemplates() const;
    std::vector<const EntriesCSVTemplate*> userTemplates() const;
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    // The list's selection; none selects the General Entry List again.
    void select(const std::optional<QString>& id);
    // The editor came on screen.
    void appear() { reload(m_selectedID); }
    void reload(const std::optional<QString>& id);

    // ----- the working copy -----
    const EntriesCSVTemplate& draft() const { return m_draft; }
    void setDraft(EntriesCSVTemplate draft);
    void edit(const std::function<void(EntriesCSVTemplate&)>& change);
    bool canDelete() const;
    void duplicateDraft();
    void newTemplate();
    // False when nothing was deleted (not deletable, or not confirmed).
    bool deleteDraft();

    // ----- columns -----
    const std::optional<QUuid>& selectedColumnID() const { return m_selectedColumnID; }
    void setSelectedColumnID(const std::optional<QUuid>& id) { m_selectedColumnID = id; }
    void addColumn(EntriesCSVField field);
    void moveSelectedColumn(int step);
    void removeSelectedColumn();
    // The list's drag: the rows, in their order, put back before `destination`.
    void moveColumns(const std::vector<int>& rows, int destination);
    void setColumnHeader(const QUuid& id, const QString& header);
    void setColumnLeg(const QUuid& id, qint64 leg);
    void setColumnText(const QUuid& id, const QString& text);

private:
    void saveDraft();
    void reloadList();
    void editColumn(const QUuid& id, const std::function<void(EntriesCSVColumn&)>& change);

    UserDefaults& m_defaults;
    Confirm m_confirm;
    std::vector<EntriesCSVTemplate> m_templates;
    std::optional<QString> m_selectedID;
    EntriesCSVTemplate m_draft;
    std::optional<QUuid> m_selectedColumnID;
};

} // namespace qvl
