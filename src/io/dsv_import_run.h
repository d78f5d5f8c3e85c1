#pragma once

// A German DSV list imported through its LENEX form: the list found in a
// file (plain or zipped), read, and converted with the club codes of the
// database's own teams where a club is recognised; the report's notes; and,
// after the results are in, the marking of swimmers the list names with the
// gender "D".

#include "formats/dsv/dsv_document.h"
#include "io/import/lenex_dsv_bridge.h"
#include "model/team_database.h"

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace qvl {

struct LenexMeet;

// The LENEX club code of a DSV club: the code of the team with the club's
// number (four-digit code or division code), else of the one team of its
// name; else the writer's own code (the number, or a code from the name).
QString dsvClubCode(const dsv::Club& club, const TeamDatabase& db);

// The list of the bytes converted to LENEX, or none when they hold no list
// that reads. `db` gives the club codes (none: the writer's own). The notes
// are the conversion's, then the one on made-up DSV IDs.
std::optional<DsvLenexList> dsvLenexList(const QByteArray& bytes, const TeamDatabase* db,
                                         const QDate& today = QDate::currentDate());

// The teams of the database whose code (ignoring case) is the team code of a
// result of the meet; with `onlyTeamCode` only that one.
QSet<QUuid> dsvResultTeamIDs(const LenexMeet& meet, const TeamDatabase& db, const QString& onlyTeamCode);

// The bridge the LENEX paths read DSV lists through.
const DsvLenexBridge& dsvImportBridge();

} // namespace qvl
