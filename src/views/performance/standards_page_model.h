#pragma once

// The "Time Standards" page: the standard sets of the open database, their
// selection, and the course and gender the editor works on (kept here so
// that they stay as chosen from set to set). Nothing of it is stored.

#include "model/enums.h"
#include "views/performance/set_list_model.h"

namespace qvl {

class StandardsPageModel : public SetListModel {
    Q_OBJECT
public:
    explicit StandardsPageModel(StoreFace& store, QObject* parent = nullptr);

    QList<SetListRow> rows() const override;

    Course course() const { return m_course; }
    void setCourse(Course course);
    Gender gender() const { return m_gender; }
    void setGender(Gender gender);

    // "New Standards" with one designator "CUT", appended ("Add Time
    // Standard") and selected.
    void newSet() override;
    // "Duplicate Time Standard(s)": copies named with " Copy", with new IDs
    // for the set and every designator and row.
    void duplicate(const QSet<QUuid>& ids) override;

    QString singularNoun() const override { return QStringLiteral("standard set"); }
    QString emptyIcon() const override { return QStringLiteral("flag.checkered"); }
    QString emptyTitle() const override { return QStringLiteral("Time Standards"); }
    QString emptyMessage() const override;
    QString multipleSuffix() const override { return QStringLiteral(" standard sets selected"); }

Q_SIGNALS:
    void optionsChanged();

protected:
    bool holdsSet(const QUuid& id) const override;
    [[nodiscard]] bool removeStoredSets(const QSet<QUuid>& ids) override;

private:
    Course m_course = Course::scy;
    Gender m_gender = Gender::female;
};

} // namespace qvl
