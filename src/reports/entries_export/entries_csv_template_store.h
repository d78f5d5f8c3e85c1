#pragma once

// The user's own entries spreadsheet templates, kept in the user defaults of
// this computer (shared by every database, never inside one), and the id of
// the template used last. Built-in templates are never stored.

#include "platform/user_defaults.h"
#include "reports/entries_export/entries_csv_template.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvl {

struct EntriesCSVTemplateStore {
    static inline const QString templatesKey = QStringLiteral("qvl.entriesCSVTemplates");
    static inline const QString lastTemplateKey = QStringLiteral("qvl.entriesCSVLastTemplate");
    // Where a stored value that cannot be read is set aside before a save
    // replaces it.
    static inline const QString unreadableKey = QStringLiteral("qvl.entriesCSVTemplates.unreadable");

    // The templates of a stored value: each element read on its own, those
    // that are not objects skipped; none when the value is not a JSON array.
    static std::optional<std::vector<EntriesCSVTemplate>> decode(const QByteArray& stored);
    // The stored value of a list: compact JSON, every template whole.
    static QByteArray encode(const std::vector<EntriesCSVTemplate>& templates);

    // The stored templates in stored order; elements that are not objects
    // are skipped. Empty when nothing is stored or the value is not a JSON
    // array.
    static std::vector<EntriesCSVTemplate> userTemplates(const UserDefaults& defaults);
    // Replaces the stored list.
    static void saveUserTemplates(const std::vector<EntriesCSVTemplate>& templates, UserDefaults& defaults);
    // Replaces the first template with the same id in place, else appends.
    static void save(const EntriesCSVTemplate& templ, UserDefaults& defaults);
    // Removes every template with the id and stores the rest (also when none
    // was removed).
    static void remove(const QString& id, UserDefaults& defaults);
    // The id stored as used last; "builtin.general" when none is.
    static QString lastTemplateID(const UserDefaults& defaults);
    static QString lastTemplateID();
};

} // namespace qvl
