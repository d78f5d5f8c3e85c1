#pragma once

// Translation of interface texts and of the swim terms inside composed texts.
//
// Interface texts are English and are their own keys in the string tables. A
// string table is a JSON object from keys to translated texts, one file per
// localization, named by its identifier ("de.json", "pt-BR.json"), in the
// resource folder ":/strings". English needs no table: with an English
// interface nothing is looked up at all.

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace qvl {

// One localization's texts by key.
class StringTable {
public:
    StringTable() = default;
    explicit StringTable(QHash<QString, QString> entries) : m_entries(std::move(entries)) {}

    // Reads a table file (UTF-8 JSON object; entries whose value is not text
    // are left out). None when the file is missing, larger than 16 MiB or not
    // a JSON object.
    static std::optional<StringTable> fromFile(const QString& path);

    std::optional<QString> value(const QString& key) const;
    qsizetype size() const { return m_entries.size(); }

private:
    QHash<QString, QString> m_entries;
};

// "en", any identifier beginning "en-", and "Base" are English; the test is
// exact and case-sensitive ("en_GB" and "EN" are not).
bool isEnglishLocalization(const QString& identifier);

// The localization for the user's languages (in their order of preference,
// BCP 47 identifiers such as "de-CH"): the first language that an available
// localization serves, exactly or by its language part ("de-CH" is served by
// "de"); English ("en") when none is.
QString preferredLocalization(const QStringList& userLanguages, const QStringList& available);

// The translation services of one localization. The string table, the
// swim-term table and its pattern are each built once, at first use, even
// when several threads ask at the same time; afterwards every call only reads
// and may come from any thread.
class Localizer {
public:
    // `loadTable` is called at most once, and only for a localization that is
    // not English.
    Localizer(QString localization, std::function<StringTable()> loadTable);
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    const QString& localization() const { return m_localization; }
    bool isEnglishUI() const { return m_isEnglish; }

    // The translation of an interface text, or the text itself (always for
    // an English interface and for the empty text).
    QString localized(const QString& text) const;

    // The table's text for `key`, or `defaultValue` when it has none.
    QString localizedString(const QString& key, const QString& defaultValue) const;

    // The text with each of the 29 swim terms ("Freestyle", "Medley Relay",
    // "Girls", "& Under", ...) translated where it stands as a whole word:
    // the longest term wins, matching is case-sensitive, and a term followed
    // by an apostrophe ("Boys' 50 Free") is not taken.
    QString localizeSwimTerms(const QString& text) const;

    // English term -> localized term, all 29 (the terms themselves for an
    // English interface).
    const std::map<QString, QString>& swimTermTable() const;

private:
    const StringTable& table() const;
    const std::optional<QRegularExpression>& swimTermPattern() const;

    QString m_localization;
    bool m_isEnglish;
    std::function<StringTable()> m_loadTable;

    mutable std::once_flag m_tableOnce;
    mutable StringTable m_table;
    mutable std::once_flag m_termsOnce;
    mutable std::map<QString, QString> m_terms;
    mutable std::once_flag m_patternOnce;
    mutable std::optional<QRegularExpression> m_pattern;
};

// The application's localizer: the localization chosen at first use from the
// user's interface languages and the string tables in ":/strings", kept for
// the life of the process.
const Localizer& sharedLocalizer();

bool isEnglishUI();
QString localized(const QString& text);
QString localizeSwimTerms(const QString& text);

} // namespace qvl
