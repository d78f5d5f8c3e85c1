#pragma once

// The CL2 entries file of one team at one meet, written beside its HY3
// entries file with the same entry filter and orders.

#include "model/database_index.h"
#include "model/meet.h"
#include "model/team.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qvl {

// The file text (file code "01"): the meet, the team with its contact coach
// (the first coach of the team in stored order) and its entry counts, each
// athlete's individual entries by event number with the athlete's D3 after the
// first, then, with `includeRelays`, the relays and their legs. Entries
// outside the meet's entry events are left out. Seed times are the times as
// swum in their own course, 0 for a diving entry and for every entry without
// `includeEntryTimes`. `today` stamps the A0 record. Never fails.
QString writeSDIFEntries(const Meet& meet, const Team& team, const TeamDatabase& database, const DatabaseIndex& index,
                         bool includeRelays, bool includeEntryTimes,
                         const QDateTime& today = QDateTime::currentDateTime());

// What the file of `writeSDIFEntries` leaves out of the team's entries that
// its HY3 entries file keeps: the heat and lane an entry was seeded in.
// Empty when nothing is left out.
QStringList sdifEntriesLeftOut(const Meet& meet, const Team& team, const DatabaseIndex& index, bool includeRelays);

} // namespace qvl
