#pragma once

// The age-group systems page without widgets: the built-in systems with the
// one in effect for the database tagged "default", the system shown, its
// rules and band labels, and the two edits: making the shown system the
// default for new meets, and turning its bands into custom age groups. The
// tab and the shown system live only here; the shown system is taken from
// the database each time the page is shown. Main thread only.

#include "model/age_group_system.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>

namespace qvl {

class StoreFace;

class AgeGroupsHubModel : public QObject {
    Q_OBJECT
public:
    explicit AgeGroupsHubModel(StoreFace& store, QObject* parent = nullptr);

    StoreFace& store() const { return m_store; }

    // ----- state -----
    // 0 shows the systems, any other value the custom age groups.
    int tab() const { return m_tab; }
    void setTab(int tab);
    const QString& systemID() const { return m_systemID; }
    void setSystemID(const QString& id);
    // The page came into view: the database's system becomes the one shown.
    void pageShown();

    // ----- derived -----
    static const std::vector<AgeGroupSystem>& systems();
    // Whether the system is the one in effect for the database.
    bool isDefault(const AgeGroupSystem& system) const;
    // The system whose id is `systemID`, else the first one.
    const AgeGroupSystem& shownSystem() const;
    // The four rules as label and value.
    static QList<std::pair<QString, QString>> ruleRows(const AgeGroupSystem& system);
    // "9-10", "12", "8 & Under", "18 & Over", "Open".
    static QString bandLabel(const AgeRange& range);
    static QStringList bandLabels(const std::vector<AgeRange>& bands);
    // The custom age ranges of bands: open ends become 0 and 109; a band
    // open at both ends gives none.
    static std::vector<std::pair<qint64, qint64>> customRanges(const std::vector<AgeRange>& bands);
    bool canCreateCustomGroups() const { return !shownSystem().bands.empty(); }

    // ----- edits -----
    // "Default Age-Group System" with the shown system, also when it is the
    // default already.
    void useAsDefault();
    // "Custom Age Groups": a group with the default events for each band of
    // the shown system that is closed at one end at least and whose range no
    // group has yet; then the toast. Both happen even when nothing is added.
    void createCustomGroups();

Q_SIGNALS:
    void changed();

private:
    StoreFace& m_store;
    int m_tab = 0;
    QString m_systemID;
};

} // namespace qvl
