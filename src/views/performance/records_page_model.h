#pragma once

// The "Records" page: the record sets of the open database, their
// selection, the gender the editor shows and whether the record match sheet
// is shown; duplicate records are removed here. Nothing of it is stored.

#include "model/enums.h"
#include "views/performance/set_list_model.h"

namespace qvl {

class RecordsPageModel : public SetListModel {
    Q_OBJECT
public:
    explicit RecordsPageModel(StoreFace& store, QObject* parent = nullptr);

    QList<SetListRow> rows() const override;

    Gender gender() const { return m_gender; }
    void setGender(Gender gender);
    bool showMatch() const { return m_showMatch; }
    void setShowMatch(bool show);

    // "Team Records", SCY, flag "*", appended ("Add Record Set") and selected.
    void newSet() override;
    // "Duplicate Record Set(s)".
    void duplicate(const QSet<QUuid>& ids) override;
    // Selects one of the sets alone and shows the match sheet.
    void openRecordMatch(const QSet<QUuid>& ids);
    // "Remove Duplicate Records" over these sets, or every set when empty
    // (one undo step even when nothing is removed), then the message
    // "Duplicate records". The number of rows removed; 0, and no message,
    // when the store refused the edit.
    qint64 removeDuplicates(const QSet<QUuid>& ids);

    QString singularNoun() const override { return QStringLiteral("record set"); }
    QString emptyIcon() const override { return QStringLiteral("trophy"); }
    QString emptyTitle() const override { return QStringLiteral("Records"); }
    QString emptyMessage() const override;
    QString multipleSuffix() const override { return QStringLiteral(" record sets selected"); }

Q_SIGNALS:
    void optionsChanged();
    void showMatchChanged(bool show);

protected:
    bool holdsSet(const QUuid& id) const override;
    [[nodiscard]] bool removeStoredSets(const QSet<QUuid>& ids) override;

private:
    Gender m_gender = Gender::female;
    bool m_showMatch = false;
};

// The platform's text of the Undo shortcut ("Ctrl+Z").
QString undoShortcutText();

} // namespace qvl
