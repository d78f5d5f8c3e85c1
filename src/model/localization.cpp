/*
 * Chooses a language for the interface and translates texts through a JSON table of strings,
 * falling back to the English text wherever a table or an entry is absent. The shared localizer
 * picks the language once from the user's languages and the tables present in the resources. Its
 * string table, swimming terms and search pattern are each built on first use under their own once
 * flag and only read afterwards. Whole texts are looked up directly, while swimming terms inside a
 * longer text are found by the pattern and replaced one by one.
 */
#include "model/localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace qvl {

namespace {

constexpr qint64 kMaxTableBytes = 16 * 1024 * 1024;

const QString kStringTablesFolder = QStringLiteral(":/strings");

struct SwimTerm {
    const char16_t* english;
    // The string-table key of the translation; none: the term is its own key.
    const char16_t* key;
};

// The long and short relay names share one key, so one translation serves
// both; without it each keeps its own English text.
constexpr SwimTerm kSwimTerms[] = {
    {u"Freestyle", nullptr},
    {u"Backstroke", nullptr},
    {u"Breaststroke", nullptr},
    {u"Butterfly", nullptr},
    {u"Individual Medley", nullptr},
    {u"Medley Relay", u"swimterm.medleyRelay"},
    {u"Med Relay", u"swimterm.medleyRelay"},
    {u"Freestyle Relay", u"swimterm.freeRelay"},
    {u"Free Relay", u"swimterm.freeRelay"},
    {u"Relay", u"swimterm.relay"},
    {u"Medley", u"swimterm.medley"},
    {u"Free", u"stroke.free"},
    {u"Back", u"stroke.back"},
    {u"Breast", u"stroke.breast"},
    {u"Fly", u"stroke.fly"},
    {u"IM", u"stroke.im"},
    {u"Diving", nullptr},
    {u"Prelims", nullptr},
    {u"Finals", nullptr},
    {u"Semis", nullptr},
    {u"Swim-Off", nullptr},
    {u"Time Trial", nullptr},
    {u"Girls", nullptr},
    {u"Boys", nullptr},
    {u"Women", nullptr},
    {u"Men", nullptr},
    {u"Mixed", nullptr},
    {u"& Under", u"agegroup.andUnder"},
    {u"& Over", u"agegroup.andOver"},
};

QString text16(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

// ---------------------------------------------------------------------------

std::optional<StringTable> StringTable::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTableBytes)
        return std::nullopt;
    // Asking for one byte beyond the limit tells a file of exactly the limit from a longer one,
    // even if the size reported above was too small.
    const QByteArray bytes = file.read(kMaxTableBytes + 1);
    if (bytes.size() > kMaxTableBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, QString> entries;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value that is not a string is skipped without rejecting the table, so a lookup of its
        // key finds nothing and the caller's English text is used.
        if (it.value().isString())
            entries.insert(it.key(), it.value().toString());
    }
    return StringTable(std::move(entries));
}

std::optional<QString> StringTable::value(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

bool isEnglishLocalization(const QString& identifier)
{
    return identifier == QLatin1String("en") || identifier.startsWith(QLatin1String("en-")) ||
           identifier == QLatin1String("Base");
}

QString preferredLocalization(const QStringList& userLanguages, const QStringList& available)
{
    // The user's order decides: each language is tried in full and then by its base before the
    // next one. With only "fr" available, "fr-CA" gives "fr"; "en-GB" ahead of "fr" gives "en",
    // even when no English table exists.
    for (const QString& language : userLanguages) {
        if (language.isEmpty())
            continue;
        if (available.contains(language))
            return language;
        const QString base = language.section(u'-', 0, 0);
        if (available.contains(base))
            return base;
        // An English user language is served by the built-in texts.
        if (base == QLatin1String("en"))
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

// ---------------------------------------------------------------------------

Localizer::Localizer(QString localization, std::function<StringTable()> loadTable)
    : m_localization(std::move(localization)),
      m_isEnglish(isEnglishLocalization(m_localization)),
      m_loadTable(std::move(loadTable))
{
}

const StringTable& Localizer::table() const
{
    // The table is loaded at the first lookup that needs it, and threads arriving meanwhile wait
    // for it. For English, or without a loader, the table stays as it was constructed.
    std::call_once(m_tableOnce, [this] {
        if (!m_isEnglish && m_loadTable)
            m_table = m_loadTable();
    });
    return m_table;
}

QString Localizer::localized(const QString& text) const
{
    if (m_isEnglish || text.isEmpty())
        return text;
    return table().value(text).value_or(text);
}

QString Localizer::localizedString(const QString& key, const QString& defaultValue) const
{
    if (m_isEnglish)
        return defaultValue;
    return table().value(key).value_or(defaultValue);
}

const std::map<QString, QString>& Localizer::swimTermTable() const
{
    // The lookups inside take the table's own once flag, a different one, so nesting the two calls
    // does not deadlock.
    std::call_once(m_termsOnce, [this] {
        for (const SwimTerm& term : kSwimTerms) {
            const QString english = text16(term.english);
            QString local = english;
            // A term without a key is looked up by its English text; either way a missing
            // translation leaves the English term in the map.
            if (!m_isEnglish)
                local = term.key ? localizedString(text16(term.key), english) : localized(english);
            m_terms.emplace(english, local);
        }
    });
    return m_terms;
}

const std::optional<QRegularExpression>& Localizer::swimTermPattern() const
{
    std::call_once(m_patternOnce, [this] {
        std::vector<QString> terms;
        for (const SwimTerm& term : kSwimTerms)
            terms.push_back(text16(term.english));
        // Longest first, so that "Freestyle Relay" is tried before "Freestyle"
        // and "Relay" at the same position.
        std::stable_sort(terms.begin(), terms.end(), [](const QString& a, const QString& b) {
            // Alternation takes the first branch that fits, not the longest, so the order of this
            // list decides the match. Equal lengths are ordered by text.
            if (a.size() != b.size())
                return a.size() > b.size();
            return a < b;
        });
        QStringList escaped;
        for (const QString& term : terms)
            escaped << QRegularExpression::escape(term);
        // The lookarounds keep terms from matching inside words: "Back" is not found in
        // "Backstroke", nor "Men" in "Men's" with either apostrophe. When the longer term fails
        // there, a shorter one may still match, so "Freestyle Relays" yields "Freestyle" alone.
        QRegularExpression pattern(QStringLiteral("(?<![\\p{L}\\p{N}])(?:") + escaped.join(u'|') +
                                   QStringLiteral(")(?![\\p{L}\\p{N}'\u2019])"));
        // An invalid pattern leaves the member empty, and localizeSwimTerms then returns its text
        // unchanged.
        if (pattern.isValid()) {
            pattern.optimize();
            m_pattern = std::move(pattern);
        }
    });
    return m_pattern;
}

QString Localizer::localizeSwimTerms(const QString& text) const
{
    if (m_isEnglish || text.isEmpty())
        return text;
    const auto& pattern = swimTermPattern();
    if (!pattern)
        return text;
    const std::map<QString, QString>& terms = swimTermTable();

    QString out;
    qsizetype position = 0;
    bool matched = false;
    QRegularExpressionMatchIterator it = pattern->globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        matched = true;
        const QString found = match.captured(0);
        // Copies the text between the previous match and this one. In "Girls 100 Free Relay" the
        // first match ends at 5 and the next spans 10 to 20, so " 100 " is carried over as it
        // stands.
        out += QStringView(text).mid(position, match.capturedStart(0) - position);
        const auto term = terms.find(found);
        out += term != terms.end() ? term->second : found;
        position = match.capturedEnd(0);
    }
    if (!matched)
        return text;
    out += QStringView(text).mid(position);
    return out;
}

// ---------------------------------------------------------------------------

const Localizer& sharedLocalizer()
{
    // Built once, on the first call, so a later change of the system language has no effect on the
    // running program. The lambda's result is constructed in place, which matters because a once
    // flag can be neither copied nor moved.
    static const Localizer localizer = [] {
        QStringList available;
        const QFileInfoList files = QDir(kStringTablesFolder).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
        for (const QFileInfo& file : files)
            available << file.completeBaseName();
        const QString chosen = preferredLocalization(QLocale().uiLanguages(), available);
        // The loader runs long after this lambda has returned, so it holds its own copy of the
        // name. A table that cannot be read becomes an empty one, and lookups then give English.
        return Localizer(chosen, [chosen] {
            return StringTable::fromFile(kStringTablesFolder + u'/' + chosen + QStringLiteral(".json")).value_or(StringTable());
        });
    }();
    return localizer;
}

bool isEnglishUI()
{
    return sharedLocalizer().isEnglishUI();
}

QString localized(const QString& text)
{
    return sharedLocalizer().localized(text);
}

QString localizeSwimTerms(const QString& text)
{
    return sharedLocalizer().localizeSwimTerms(text);
}

} // namespace qvl
