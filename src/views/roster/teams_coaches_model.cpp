/*
 * Converts certifications between records and a line of text, and applies coach edits to the
 * store. Cell setters go through editCoach(), which changes a copy and calls the store's mutate()
 * only when the copy differs; adding and removing call mutate() directly. Readers look coaches up
 * in the current database at each call, so no coach is cached and a missing one reads as empty or
 * false. The selection is kept as IDs and so does not depend on row order.
 */
#include "views/roster/teams_coaches_model.h"

#include "model/dates.h"
#include "model/localization.h"
#include "model/text_fields.h"
#include "store/store_face.h"
#include "store/edits/record_edits.h"
#include "store/history/typing_run.h"
#include "ui/alerts.h"
#include "ui/list_commands.h"

#include <algorithm>

namespace qvl {

namespace {

// Two lists hold the same certifications when names and expiries agree;
// the ids a parse gives are new every time.
bool sameCertifications(const std::vector<Certification>& a, const std::vector<Certification>& b)
{
    // With both end iterators given, lists of different length compare as unequal. Order counts
    // too: the same two certifications swapped are a different list.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const Certification& x, const Certification& y) {
        return x.name == y.name && x.expires == y.expires;
    });
}

} // namespace

QString certificationsText(const std::vector<Certification>& certifications)
{
    QStringList pieces;
    for (const Certification& certification : certifications) {
        QString piece = certification.name;
        if (certification.expires)
            piece += QStringLiteral(" (exp ") + screenDateText(*certification.expires)
                + QLatin1Char(')');
        pieces.append(piece);
    }
    return pieces.join(QStringLiteral("; "));
}

std::optional<Certification> parseCertification(const QString& piece)
{
    static const QString marker = QStringLiteral("(exp ");
    const QString trimmed = trimmedAsciiSpacesAndTabs(piece);
    Certification certification;
    certification.name = trimmed;
    // For "CPR (exp 3/1/2026)" the marker is found at 4, the date starts at 9 and the bracket is
    // at 17, so the 8 characters between are parsed as the date and the name is "CPR".
    const qsizetype open = trimmed.indexOf(marker);
    if (open >= 0) {
        const qsizetype dateStart = open + marker.size();
        const qsizetype close = trimmed.indexOf(QLatin1Char(')'), dateStart);
        // Without the closing bracket the whole piece stays the name, as with "CPR (exp 3/1" while
        // the date is still being typed.
        if (close >= 0) {
            certification.name = trimmedAsciiSpacesAndTabs(trimmed.left(open));
            certification.expires = parseLenientDate(trimmed.mid(dateStart, close - dateStart));
        }
    }
    // A piece such as "(exp 3/1/2026)" has a date but no name and yields nothing.
    if (certification.name.isEmpty())
        return std::nullopt;
    return certification;
}

std::vector<Certification> parseCertifications(const QString& text)
{
    std::vector<Certification> out;
    // SkipEmptyParts drops only pieces of no length. The blank after the separator in "CPR; "
    // still gets through and is turned away by parseCertification().
    for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (std::optional<Certification> certification = parseCertification(piece))
            out.push_back(std::move(*certification));
    }
    return out;
}

CoachesModel::CoachesModel(StoreFace& store, const QUuid& teamID)
    : m_store(store), m_teamID(teamID), m_confirm([](const QString& message, const QString& informativeText) {
          return runConfirmAlert(message, informativeText, QStringLiteral("Delete"));
      })
{
}

// ----- rows -----------------------------------------------------------------------------------

QList<Coach> CoachesModel::coaches() const
{
    QList<Coach> out;
    for (const Coach& coach : m_store.db().coaches) {
        if (coach.teamID == m_teamID)
            out.append(coach);
    }
    return out;
}

std::optional<Coach> CoachesModel::coach(const QUuid& coachID) const
{
    for (const Coach& coach : m_store.db().coaches) {
        if (coach.id == coachID)
            return coach;
    }
    return std::nullopt;
}

double CoachesModel::tableHeight(qsizetype coachCount)
{
    // One coach would give 56 and is raised to 80; from two coaches on, at 82, the rows decide the
    // height.
    return std::max(80.0, 26.0 * double(coachCount) + 30.0);
}

// ----- cells ----------------------------------------------------------------------------------

void CoachesModel::editCoach(const QUuid& coachID, const std::function<void(Coach&)>& change,
                             const QString& typingRun)
{
    const std::optional<Coach> stored = coach(coachID);
    if (!stored)
        return;
    // The change runs on a copy, so it can be compared with the stored coach before the store is
    // touched.
    Coach edited = *stored;
    change(edited);
    // A change to nothing is no edit: it would stamp the database, mark it
    // unsaved and empty the redo history.
    if (edited == *stored)
        return;
    (void)m_store.mutate(localized(QStringLiteral("Edit Coach")), [&](TeamDatabase& db) {
        // The coach is searched again in the database handed to the edit, because `stored` is only
        // a copy. Stopping at the first match replaces the same record that coach() read.
        for (Coach& c : db.coaches) {
            if (c.id == coachID) {
                c = edited;
                return;
            }
        }
    }, typingRun.isEmpty() ? typingRunOf(coachID, *stored, edited) : typingRun);
}

// The member pointer lets one getter and one setter serve all the text fields of Coach.
QString CoachesModel::text(const QUuid& coachID, QString Coach::*field) const
{
    const std::optional<Coach> found = coach(coachID);
    return found ? (*found).*field : QString();
}

void CoachesModel::setText(const QUuid& coachID, QString Coach::*field, const QString& text)
{
    editCoach(coachID, [&](Coach& c) { c.*field = text; });
}

bool CoachesModel::isHead(const QUuid& coachID) const
{
    const std::optional<Coach> found = coach(coachID);
    return found && found->isHead;
}

// Sets the flag on this coach alone. Other coaches of the team keep theirs, so a team can have
// several head coaches or none.
void CoachesModel::setHead(const QUuid& coachID, bool head)
{
    editCoach(coachID, [&](Coach& c) { c.isHead = head; });
}

QString CoachesModel::certificationsText(const QUuid& coachID) const
{
    const std::optional<Coach> found = coach(coachID);
    return found ? qvl::certificationsText(found->certifications) : QString();
}

void CoachesModel::setCertificationsText(const QUuid& coachID, const QString& text)
{
    std::vector<Certification> parsed = parseCertifications(text);
    // A keystroke that reads as the same list (a blank or ";" typed at the
    // end) keeps the stored certifications and their ids.
    // The line is one field however its list grows: typing it is one step.
    editCoach(
        coachID,
        [&](Coach& c) {
            // Left alone, the copy equals the stored coach and editCoach() returns without an
            // edit. Assigning the parsed list regardless would bring in new ids and make every
            // such keystroke a change.
            if (!sameCertifications(c.certifications, parsed))
                c.certifications = parsed;
        },
        coachID.toString() + QStringLiteral(":certifications"));
}

// ----- actions --------------------------------------------------------------------------------

QUuid CoachesModel::addCoach()
{
    Coach coach;
    coach.teamID = m_teamID;
    coach.exportWithEntries = true;
    const QUuid teamID = m_teamID;
    const bool made = m_store.mutate(QStringLiteral("Add Coach"), [&](TeamDatabase& db) {
        // This has to run before the append: the new coach carries the same team ID and would
        // otherwise find itself, so no coach would ever start as head.
        coach.isHead = std::none_of(db.coaches.cbegin(), db.coaches.cend(),
                                    [&](const Coach& c) { return c.teamID == teamID; });
        db.coaches.append(coach);
    });
    return made ? coach.id : QUuid();
}

void CoachesModel::removeCoaches(const QSet<QUuid>& ids)
{
    if (ids.isEmpty())
        return;
    // The selection is settled first, so that whatever the edit redraws
    // already sees it without the removed coaches.
    for (const QUuid& id : ids)
        m_selection.remove(id);
    // Refused, the coaches stay but unselected, which loses nothing.
    (void)m_store.mutate(ids.size() == 1 ? QStringLiteral("Remove Coach") : QStringLiteral("Remove Coaches"),
                         [&](TeamDatabase& db) { qvl::removeCoaches(db, ids); });
}

void CoachesModel::removeSelectedCoaches()
{
    // A copy is passed because removeCoaches() takes a reference and removes from m_selection
    // while looping over its argument. Given m_selection itself, it would change the set it is
    // walking.
    removeCoaches(QSet<QUuid>(m_selection));
}

bool CoachesModel::confirmRemoveSelectedCoaches()
{
    // Without texts there is no question and nothing is removed. The selection is left as it was
    // when the answer is no.
    const auto texts = deleteConfirmationTexts(m_selection.size(), QStringLiteral("coach"), QStringLiteral("coaches"), {});
    if (!texts || !m_confirm(texts->first, texts->second))
        return false;
    removeSelectedCoaches();
    return true;
}

} // namespace qvl
