#pragma once

// Flattening a parsed HY3 or SDIF file into best-time rows: one row per time
// worth keeping, each carrying everything filing needs on its own. Pure: the
// builders match nothing against a database.

#include "formats/hytek/hy3_file.h"
#include "formats/sdif/sdif_file.h"
#include "model/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace qvl {

struct BestTimeRow {
    QString teamCode;
    QString teamName;
    QString teamShort;
    QString lsc;
    QString lastName; // empty for HY3 relays
    QString firstName;
    QString preferredName;
    QString middleInitial;
    Gender gender = Gender::male; // a relay row: the relay's
    QString registrationID;
    std::optional<QDateTime> birthDate;
    qint64 age = 0;
    QString schoolYear;
    bool isRelay = false;
    QString relayLetter = QStringLiteral("A");
    QStringList relayLegNames; // first name before last where the file allows
    Gender eventGender = Gender::male;
    Stroke stroke = Stroke::free;
    qint64 distance = 0; // 0 for diving
    qint64 lowAge = 0;
    qint64 highAge = 109;
    Course course = Course::scy;
    double time = 0; // diving: the dive score
    std::optional<QDateTime> date; // none for a seed time
    std::vector<double> splits;
    bool fromSeed = false;
    std::optional<qint64> diveBoard;

    bool operator==(const BestTimeRow&) const = default;
};

// Stable, by `order` ascending.
void sortRelayLegsByOrder(std::vector<HY3RelayLeg>& legs);
// Stable, by the larger of `prelimLeg` and `finalsLeg`.
void sortSDIFRelayLegsByLegNumber(std::vector<SDIFRelayLeg>& legs);

// Every round swum without a time code and with a time, else (with
// `includeSeedTimes`) the entry's seed time; per team its athletes' rows
// first, then its relays'.
std::vector<BestTimeRow> bestTimeRowsFromHY3(const HY3File& file, bool includeSeedTimes);

// Per swim the usable final, then the usable prelim, else (with
// `includeSeedTimes`) the seed time.
std::vector<BestTimeRow> bestTimeRowsFromSDIF(const SDIFFile& file, bool includeSeedTimes);

} // namespace qvl
