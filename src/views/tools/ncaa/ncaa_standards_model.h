#pragma once

// The "NCAA Standards" page without its widgets: the season, division,
// gender and course of the shown table with its cells, the database's
// default division (applied when the page opens and followed whenever it
// changes), the copy text, and the team's athletes who made cuts. Everything
// is read from the store on demand; the only edit is the default division.

#include "analysis/tools/ncaa_standards.h"
#include "model/enums.h"
#include "model/ncaa_division.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace qvl {

class StoreFace;

struct NCAAQualifier {
    QString id;
    QString athleteName;
    QString event;
    double time = 0;
    QString cut;
    bool converted = false;
    bool operator==(const NCAAQualifier&) const = default;
};

// One cut cell: a tag and a time text; both empty for an empty cell.
struct NCAACutCell {
    QString tag;
    QString time;
    bool operator==(const NCAACutCell&) const = default;
};

struct NCAAStandardRowTexts {
    QString event;
    NCAACutCell first;
    NCAACutCell second;
    QString invite;
    bool operator==(const NCAAStandardRowTexts&) const = default;
};

class NCAAStandardsModel : public QObject {
    Q_OBJECT
public:
    explicit NCAAStandardsModel(StoreFace& store, QObject* parent = nullptr);

    static const QStringList& seasons();
    static QList<NCAADivision> divisions();
    // "D1", "D2", "D3" exactly; anything else (or nothing) is D1.
    static NCAADivision divisionFromStored(const std::optional<QString>& stored);

    const QString& season() const { return m_season; }
    void setSeason(const QString& season);
    NCAADivision division() const { return m_division; }
    void setDivision(NCAADivision division);
    Gender gender() const { return m_gender; }
    void setGender(Gender gender);
    Course course() const { return m_course; }
    void setCourse(Course course);
    const std::optional<QUuid>& teamID() const { return m_teamID; }
    void setTeamID(const std::optional<QUuid>& id);
    bool includeConverted() const { return m_includeConverted; }
    void setIncludeConverted(bool on);
    bool includeInactive() const { return m_includeInactive; }
    void setIncludeInactive(bool on);

    // ----- the default division -----
    // The first showing moves the page to the database's default, once.
    void applyDefaultDivisionOnce();
    bool isDefaultDivision() const;
    // "star.fill" on the default division, "star" otherwise.
    QString defaultDivisionSymbol() const;
    QString defaultDivisionHelp() const;
    bool setDefaultDivision();

    // ----- the table -----
    // The male and female segments, named as the database names genders.
    QList<std::pair<Gender, QString>> genderRows() const;
    QStringList columnTitles() const;
    const std::vector<NCAAEventStandard>& standards() const;
    QList<NCAAStandardRowTexts> rows() const;
    QString eventLabel(const NCAAEventStandard& row) const;
    // A standard as the table shows it (the decimal comma when in use; "'"
    // after a converted time).
    QString standardTimeText(const std::optional<QString>& stored, const NCAAEventStandard& row) const;
    QString copyText() const;
    void copyStandards();

    // ----- the qualifiers -----
    QList<NCAAQualifier> qualifiers() const;
    // "Choose a team…" (none) first, then "CODE Name" by code.
    QList<std::pair<std::optional<QUuid>, QString>> teamRows() const;
    QString convertedHelp() const;
    // The "Best" cell: decimal comma when in use, "'" when converted.
    static QString bestText(const NCAAQualifier& qualifier);
    QString chooseTeamMessage() const;
    QString noCutsMessage() const;

    static QString trademarkNotice();

Q_SIGNALS:
    void changed();

private:
    // The time of a stored standard in the page's course; none when it does
    // not read or (away from yards) its event does not parse.
    std::optional<std::pair<double, bool>> standardSeconds(const std::optional<QString>& stored,
                                                           const NCAAEventStandard& row) const;
    QString copyValue(const std::optional<QString>& stored, const NCAAEventStandard& row) const;
    void followDefaultDivision();

    StoreFace& m_store;
    QString m_season = QStringLiteral("2026-27");
    NCAADivision m_division = NCAADivision::d1;
    Gender m_gender = Gender::male;
    Course m_course = Course::scy;
    std::optional<QUuid> m_teamID;
    bool m_includeConverted = false;
    bool m_includeInactive = false;
    bool m_appliedDefaultDivision = false;
    std::optional<QString> m_seenDefault;
};

} // namespace qvl
