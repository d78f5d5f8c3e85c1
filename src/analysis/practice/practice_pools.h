#pragma once

// The ready-written blocks a generated practice takes whole: warm-ups,
// warm-downs, pre-sets and the drills main sets, with the pickers that narrow
// each pool to a few candidates near a target yardage and the request's tags
// and then draw one of them. The pools are constant; their order decides
// which of several equally good blocks become candidates.

#include "analysis/practice/practice_random.h"
#include "model/practice.h"

#include <QStringList>

#include <set>
#include <vector>

namespace qvl {

using RequestTags = std::set<QString>;

// What a pool picker hands back: the chosen block's yards and lines.
struct PoolPick {
    qint64 yards = 0;
    QStringList lines;

    bool operator==(const PoolPick&) const = default;
};

namespace WarmUpPool {

struct WarmUpBlock {
    qint64 yards = 0;
    QStringList lines;
    std::set<QString> tags;
};

struct WarmDownBlock {
    qint64 yards = 0;
    QStringList lines;
};

const std::vector<WarmUpBlock>& warmUps();
const std::vector<WarmDownBlock>& warmDowns();

// Pool indices (from 0) of the blocks the pickers draw from, in order.
std::vector<qsizetype> warmUpCandidates(qint64 target, const RequestTags& tags);
std::vector<qsizetype> warmDownCandidates(qint64 target, const RequestTags& tags);

PoolPick pickWarmUp(qint64 target, const RequestTags& tags, PracticeRandomState& state);
PoolPick pickWarmDown(qint64 target, const RequestTags& tags, PracticeRandomState& state);

// The block with the fewest yards (the first of several).
const WarmUpBlock& shortestWarmUp();
const WarmDownBlock& shortestWarmDown();

} // namespace WarmUpPool

namespace PreSetPool {

struct PreSetBlock {
    qint64 yards = 0;
    QStringList lines;
    std::set<QString> tags;
};

const std::vector<PreSetBlock>& blocks();

std::vector<qsizetype> candidates(qint64 target, const RequestTags& tags);
PoolPick pickPreSet(qint64 target, const RequestTags& tags, PracticeRandomState& state);

} // namespace PreSetPool

namespace PracticeGenerator {

struct DrillsBlock {
    QString label;
    std::set<QString> tags;
    QStringList roundLines;
    // Counted per round; not always what the lines add up to.
    qint64 roundYards = 0;
    std::set<EquipmentItem> equipment;
};

const std::vector<DrillsBlock>& drillsBlocks();

std::vector<qsizetype> drillsCandidates(const RequestTags& tags);

struct DrillsResult {
    PracticeSegment segment;
    std::set<EquipmentItem> equipment;
};

// A drills main set: one block repeated for one to four rounds.
DrillsResult drillsSegment(qint64 target, const RequestTags& tags, PracticeRandomState& state);

} // namespace PracticeGenerator

} // namespace qvl
