/*
 * Supplies the texts, problem list and fixes for checking one meet's entries against its bonus
 * cut. BonusEntryEngine works out the problems; the caller passes that list to body() to choose
 * what to show, and passes a single problem back to setBonus() to fix it. Both fixes change the
 * database through the store's mutate and return no list, so the caller has to read problems()
 * again afterwards.
 */
#include "views/meets/check_cuts_model.h"

#include "analysis/bonus_entry_engine.h"
#include "model/database_index.h"
#include "model/team_database.h"
#include "store/store_face.h"

namespace qvl {

namespace {

// Only the strict 36-character form names a record.
std::optional<QUuid> readKey(const QString& text)
{
    // QUuid also parses an ID in braces, which has 38 characters, so the length is tested as well.
    // A text that does not parse gives the null ID, which is refused too.
    const QUuid id = QUuid::fromString(text);
    if (text.size() != 36 || id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

CheckCutsModel::CheckCutsModel(StoreFace& store, const QUuid& meetID) : m_store(store), m_meetID(meetID) { }

Meet CheckCutsModel::meet() const
{
    if (const Meet* found = m_store.index().meet(m_meetID))
        return *found;
    return Meet{};
}

QString CheckCutsModel::title() const
{
    return QStringLiteral("Check Cuts — ") + meet().name;
}

// "Off" stands for a meet with no stored rule; a rule that is stored but switched off still goes
// through tiersSummary().
QString CheckCutsModel::subtitle() const
{
    const Meet current = meet();
    const QString rule = current.bonusRule ? current.bonusRule->tiersSummary() : QStringLiteral("Off");
    return rule + QStringLiteral(" · Cut: ") + BonusEntryEngine::cutSourceName(current, m_store.db());
}

std::vector<BonusProblem> CheckCutsModel::problems() const
{
    const DatabaseIndex& index = m_store.index();
    return BonusEntryEngine::problems(m_meetID, m_store.db(), index);
}

QString CheckCutsModel::countText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 problem") : QStringLiteral("%1 problems").arg(count);
}

bool CheckCutsModel::ruleIsOn() const
{
    const Meet current = meet();
    return current.bonusRule && current.bonusRule->isOn;
}

// The switch is tested first, so a rule that is off gives rulesOff even when the list holds
// problems. The list is a parameter so that the caller can count, choose and fill from one
// reading.
CheckCutsModel::Body CheckCutsModel::body(const std::vector<BonusProblem>& problems) const
{
    if (!ruleIsOn())
        return Body::rulesOff;
    return problems.empty() ? Body::noProblems : Body::table;
}

QString CheckCutsModel::problemText(BonusProblem::Kind kind)
{
    switch (kind) {
    case BonusProblem::Kind::slowerNotBonus: return QStringLiteral("Slower than the cut, not marked bonus");
    case BonusProblem::Kind::bonusButQualifies: return QStringLiteral("Marked bonus, but makes the cut");
    case BonusProblem::Kind::overLimit: return QStringLiteral("Over the bonus limit");
    }
    // Reached only for a value outside the three kinds. The switch has no default, so compiler
    // warnings can point out a kind added later.
    return {};
}

QString CheckCutsModel::actionTitle(BonusProblem::Kind kind)
{
    switch (kind) {
    case BonusProblem::Kind::slowerNotBonus: return QStringLiteral("Mark bonus");
    case BonusProblem::Kind::bonusButQualifies: return QStringLiteral("Clear bonus");
    // Being over the limit has no one-click fix, and the empty title tells the sheet to show a
    // text in place of a button.
    case BonusProblem::Kind::overLimit: break;
    }
    return {};
}

bool CheckCutsModel::statusIsOver(const BonusStatus& status)
{
    // Using the full allowance is not over: 2 used of 2 allowed is false, 3 of 2 is true.
    return status.bonusAllowed < status.bonusUsed;
}

void CheckCutsModel::setBonus(const BonusProblem& problem, bool on)
{
    // Both keys are read before mutate is called, so an unreadable one leaves no named edit
    // behind.
    const std::optional<QUuid> athleteID = readKey(problem.athleteKey);
    const std::optional<QUuid> eventID = readKey(problem.eventKey);
    if (!athleteID || !eventID)
        return;
    (void)m_store.mutate(on ? QStringLiteral("Mark Bonus") : QStringLiteral("Clear Bonus"), [&](TeamDatabase& db) {
        db.entries.changeWhere(
            [&](const MeetEntry& entry) {
                // Relay entries are left out, and so are entries whose flag already has the wanted
                // value. An athlete entered twice in the event has both entries changed.
                return entry.meetID == m_meetID && entry.athleteID == *athleteID && entry.eventID == *eventID
                    && !entry.isRelay && entry.isBonus != on;
            },
            [on](MeetEntry& entry) { entry.isBonus = on; });
    });
}

void CheckCutsModel::autoMarkAll()
{
    // The closure sets the count, which is read only after a successful mutate. Here 0 is reported
    // as "0 entries changed."
    qint64 changed = 0;
    if (!m_store.mutate(QStringLiteral("Mark Bonus Entries"),
                        [&](TeamDatabase& db) { changed = BonusEntryEngine::autoMarkBonus(m_meetID, db); }))
        return;
    m_store.postMessage(QStringLiteral("Bonus flags updated"),
        QStringLiteral("%1 entr%2 changed.")
            .arg(changed)
            .arg(changed == 1 ? QStringLiteral("y") : QStringLiteral("ies")));
}

} // namespace qvl
