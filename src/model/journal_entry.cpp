/*
 * Reads and writes a journal entry as a JSON object, using the same six keys both ways.
 */
#include "model/journal_entry.h"

namespace qvl {

JournalEntry JournalEntry::fromJson(const QJsonValue& v)
{
    JsonObjectReader r(v, "JournalEntry");
    JournalEntry e;
    e.id = r.required<QUuid>("id");
    e.date = r.required<QDateTime>("date");
    e.title = r.required<QString>("title");
    e.category = r.required<QString>("category");
    e.text = r.required<QString>("text");
    // Missing or null gives none, but a malformed UUID still fails the whole entry.
    e.athleteID = r.optional<QUuid>("athleteID");
    return e;
}

QJsonValue JournalEntry::toJson() const
{
    JsonObjectWriter w("JournalEntry");
    w.write("id", id);
    // An invalid date throws JsonWriteError naming JournalEntry.date.
    w.write("date", date);
    w.write("title", title);
    w.write("category", category);
    w.write("text", text);
    w.writeOptional("athleteID", athleteID);
    return w;
}

} // namespace qvl
