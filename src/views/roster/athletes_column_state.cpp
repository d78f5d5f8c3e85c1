/*
 * Keeps what the user changed about each table column, by column key: shown or hidden, width and
 * place. Each of the three is optional, and a missing one falls back to a default that the caller
 * passes in or handles. State is read from JSON by `fromJson`, changed by the setters and written
 * back by `toJson`; the readers change nothing, so asking about an unknown key adds no entry.
 */
#include "views/roster/athletes_column_state.h"

#include "views/roster/athletes_row.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace qvl {

namespace {

// Widths and places come from a file the user could edit: only finite,
// sensible numbers are taken.
constexpr double kMaxWidth = 10000;
constexpr qint64 kMaxPosition = 1000;

} // namespace

// Bad input never fails the whole read: a document that is no object gives the empty state, and a
// wrong field is dropped while its neighbours are kept. Keys outside `knownKeys` are not taken
// over, so the next `toJson` leaves them out.
AthleteColumnState AthleteColumnState::fromJson(const QByteArray& json, const QStringList& knownKeys)
{
    AthleteColumnState state;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return state;
    const QJsonObject root = document.object();
    for (const QString& key : knownKeys) {
        const QJsonValue value = root.value(key);
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        Entry entry;
        if (object.value(QStringLiteral("shown")).isBool())
            entry.shown = object.value(QStringLiteral("shown")).toBool();
        const QJsonValue width = object.value(QStringLiteral("width"));
        if (width.isDouble() && std::isfinite(width.toDouble()) && width.toDouble() > 0
            && width.toDouble() <= kMaxWidth)
            entry.width = width.toDouble();
        const QJsonValue position = object.value(QStringLiteral("position"));
        // The cast cuts fractions, so 2.7 becomes place 2.
        if (position.isDouble() && position.toDouble() >= 0 && position.toDouble() <= double(kMaxPosition))
            entry.position = qint64(position.toDouble());
        if (entry != Entry{})
            state.m_entries.insert(key, entry);
    }
    return state;
}

QByteArray AthleteColumnState::toJson() const
{
    QJsonObject root;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QJsonObject object;
        if (it->shown)
            object.insert(QStringLiteral("shown"), *it->shown);
        if (it->width)
            object.insert(QStringLiteral("width"), *it->width);
        if (it->position)
            object.insert(QStringLiteral("position"), *it->position);
        root.insert(it.key(), object);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool AthleteColumnState::isShown(const QString& key, bool shownByDefault) const
{
    const auto found = m_entries.constFind(key);
    // An entry may exist for its width or place alone, so `shown` is tested as well.
    return found != m_entries.cend() && found->shown ? *found->shown : shownByDefault;
}

void AthleteColumnState::setShown(const QString& key, bool shown)
{
    m_entries[key].shown = shown;
}

std::optional<double> AthleteColumnState::width(const QString& key) const
{
    const auto found = m_entries.constFind(key);
    return found == m_entries.cend() ? std::nullopt : found->width;
}

void AthleteColumnState::setWidth(const QString& key, double width)
{
    // Too wide is capped here, while `fromJson` ignores it: 12000 is stored as 10000, but read
    // from JSON it leaves the width unset.
    if (std::isfinite(width) && width > 0)
        m_entries[key].width = std::min(width, kMaxWidth);
}

void AthleteColumnState::setOrder(const QStringList& keys)
{
    // Keys missing from the list keep their earlier place, which may then tie with a new one.
    for (qsizetype i = 0; i < keys.size(); ++i)
        m_entries[keys.at(i)].position = i;
}

QStringList AthleteColumnState::ordered(const QStringList& keys) const
{
    // A key without a stored place sorts as if it stood at its default
    // place; ties keep the default order.
    QList<std::pair<qint64, QString>> placed;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto found = m_entries.constFind(keys.at(i));
        const qint64 position = found != m_entries.cend() && found->position ? *found->position : i;
        placed.append({position, keys.at(i)});
    }
    // Must be stable for ties: with keys A, B, C and only C stored, at 0, the places are 0, 1, 0
    // and the result is A, C, B.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList result;
    for (const auto& [position, key] : placed)
        result.append(key);
    return result;
}

void AthleteColumnState::showDefaultColumns(const QList<AthleteColumnChoice>& catalog)
{
    // Stores the defaults as explicit choices; widths and places stay.
    for (const AthleteColumnChoice& choice : catalog)
        setShown(choice.key, choice.shownByDefault);
}

} // namespace qvl
