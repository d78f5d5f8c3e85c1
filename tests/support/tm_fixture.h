#pragma once

// A small synthetic TEAM MANAGER database written with JetFileWriter: two
// teams, six athletes, two meets a month apart (with a diving event on the 1
// and 3 metre boards and an "Event 0"), results with splits, relays with named
// and unnamed legs, entries with relay-entry splits, pre-entries, a time
// standard set, records, training tables, favourites, custom age groups and
// options.

#include "support/jet_file_writer.h"

#include <QByteArray>
#include <QStringList>

namespace qvl::test {

struct TmFixture {
    // Table names that the fixture leaves out (compared exactly).
    QStringList omit;

    JetFileWriter writer() const;
    QByteArray bytes() const { return writer().build(); }

    // The fixture's facts that tests compare against.
    static constexpr int meetCount = 2;
    static constexpr int athleteCount = 6;
    static constexpr int standardEvents = 3;
    static constexpr const char* standardTable = "STD_AG";
};

} // namespace qvl::test
