#pragma once

// What the user did to the Athletes table's columns: per column key, whether
// it is shown, its width and its place. Kept as JSON addressed by key (not as
// a header's opaque state), so a column added later takes its default and a
// key no column has any more is dropped when read.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

struct AthleteColumnChoice;

class AthleteColumnState {
public:
    struct Entry {
        std::optional<bool> shown;
        std::optional<double> width; // points at zoom 1
        std::optional<qint64> position;

        bool operator==(const Entry&) const = default;
    };

    // Reads the stored JSON, keeping only keys of `knownKeys`. Text that is
    // not a JSON object gives the empty state; an entry's value of the wrong
    // type counts as not stored.
    static AthleteColumnState fromJson(const QByteArray& json, const QStringList& knownKeys);
    QByteArray toJson() const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QMap<QString, Entry>& entries() const { return m_entries; }

    // Shown as stored, else `shownByDefault`.
    bool isShown(const QString& key, bool shownByDefault) const;
    void setShown(const QString& key, bool shown);
    std::optional<double> width(const QString& key) const;
    void setWidth(const QString& key, double width);
    // Places the keys in this order (positions 0, 1, ...).
    void setOrder(const QStringList& keys);
    // `keys` (in default order) ordered by their stored positions; keys
    // without one keep their default place among the others.
    QStringList ordered(const QStringList& keys) const;

    // Every choice explicitly shown when default, else hidden; widths and
    // order stay.
    void showDefaultColumns(const QList<AthleteColumnChoice>& catalog);

private:
    QMap<QString, Entry> m_entries;
};

} // namespace qvl
