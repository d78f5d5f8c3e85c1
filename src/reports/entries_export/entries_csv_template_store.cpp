/*
 * Keeps the user's templates as one JSON array under one key of the user defaults. Saving or
 * removing a template reads the whole list, edits it in memory and writes the whole list back, so
 * an element that the read skips is gone after the next write. A stored value that is not an array
 * reads as an empty list, and the write then copies it to a second key first. Nothing is cached
 * between calls.
 */
#include "reports/entries_export/entries_csv_template_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace qvl {

namespace {

// Reading and writing share this test: if they disagreed on what is unreadable, a value read as an
// empty list could be replaced without being set aside.
std::optional<QJsonArray> arrayOf(const QByteArray& stored)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored, &error);
    // A JSON object parses without error too, hence the second test: "[]" gives an empty array,
    // "{}" gives none.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace

std::optional<std::vector<EntriesCSVTemplate>> EntriesCSVTemplateStore::decode(const QByteArray& stored)
{
    const auto array = arrayOf(stored);
    if (!array)
        return std::nullopt;
    std::vector<EntriesCSVTemplate> templates;
    // One element that cannot be read must not cost the others: the editor
    // saves what it read over the stored list.
    for (const QJsonValue element : *array) {
        if (auto templ = EntriesCSVTemplate::fromJson(element))
            templates.push_back(std::move(*templ));
    }
    return templates;
}

QByteArray EntriesCSVTemplateStore::encode(const std::vector<EntriesCSVTemplate>& templates)
{
    QJsonArray array;
    for (const auto& templ : templates)
        array.append(templ.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::vector<EntriesCSVTemplate> EntriesCSVTemplateStore::userTemplates(const UserDefaults& defaults)
{
    if (!defaults.contains(templatesKey))
        return {};
    return decode(defaults.dataValue(templatesKey)).value_or(std::vector<EntriesCSVTemplate>());
}

void EntriesCSVTemplateStore::saveUserTemplates(const std::vector<EntriesCSVTemplate>& templates,
                                                UserDefaults& defaults)
{
    // A stored value this program cannot read may be a newer program's or a
    // damaged copy of the user's work; keep it before replacing it.
    if (defaults.contains(templatesKey) && !arrayOf(defaults.dataValue(templatesKey)))
        defaults.setValue(unreadableKey, defaults.value(templatesKey));
    // Must come after the copy above, which still needs the old value under this key.
    defaults.setValue(templatesKey, encode(templates));
}

void EntriesCSVTemplateStore::save(const EntriesCSVTemplate& templ, UserDefaults& defaults)
{
    auto templates = userTemplates(defaults);
    const auto found = std::find_if(templates.begin(), templates.end(),
                                    [&](const EntriesCSVTemplate& t) { return t.id == templ.id; });
    if (found != templates.end())
        *found = templ;
    else
        templates.push_back(templ);
    saveUserTemplates(templates, defaults);
}

void EntriesCSVTemplateStore::remove(const QString& id, UserDefaults& defaults)
{
    auto templates = userTemplates(defaults);
    std::erase_if(templates, [&](const EntriesCSVTemplate& t) { return t.id == id; });
    saveUserTemplates(templates, defaults);
}

QString EntriesCSVTemplateStore::lastTemplateID(const UserDefaults& defaults)
{
    // Only an absent key falls back to the general layout. A stored id is returned unchecked, and
    // removing a template does not clear it, so it may name a template that is gone.
    if (!defaults.contains(lastTemplateKey))
        return EntriesCSVTemplate::general().id;
    return defaults.stringValue(lastTemplateKey);
}

QString EntriesCSVTemplateStore::lastTemplateID()
{
    return lastTemplateID(UserDefaults::standard());
}

} // namespace qvl
