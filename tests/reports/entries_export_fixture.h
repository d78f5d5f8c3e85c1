#pragma once

// One small club database for the entries spreadsheet tests: two teams (one
// Japanese with kana names), hand-typed names, relays of two and six legs, a
// scratched, a relay-only, a diving and a result-event entry, in a long-course
// meet. Days are noons in the test time zone.

#include "model/database_index.h"
#include "model/team_database.h"

#include <QDateTime>
#include <QString>

namespace qvl::test {

struct EntriesExportFixture {
    TeamDatabase db;
    Team sharks;
    Team tokyo;
    Meet meet;

    static EntriesExportFixture make();
    static QString meetName();
};

QDateTime noonOf(int year, int month, int day);

} // namespace qvl::test
