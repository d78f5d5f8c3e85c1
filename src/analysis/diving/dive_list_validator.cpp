/*
 * Checks a keyed dive list against the rules of its format, sums its DDs and works out judges'
 * awards. Entries are parsed once into items, which drop what is blank or not a code; the DD
 * totals and the group, repeat and voluntary checks run on those items, while counts and code
 * errors come from the raw list. validate gathers sentences for the user and holds back the rules
 * that make sense just for a full list until enough dives are entered. The award functions are
 * separate: countingAwards drops the extremes and awardsTotal adds and scales the rest.
 */
#include "analysis/diving/dive_list_validator.h"

#include "analysis/diving/dive_info.h"
#include "model/dive_code.h"
#include "model/swim_time.h"
#include "model/text_fields.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace qvl {

namespace {

// Removes the binary residue of adding decimal DDs: 0.1 + 0.2 gives 0.30000000000000004, which
// comes back as 0.3. Halves round away from zero.
double roundedToTenths(double x)
{
    return std::round(x * 10) / 10;
}

QString oneDecimal(double x)
{
    return fixedNumberText(x, 1);
}

// Zero takes the "s" as well, as in "0 voluntary dives".
QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

QString count(qint64 n)
{
    return QString::number(n);
}

// The names of the groups, ascending, joined by ", ".
QString groupNames(const std::set<int>& groups)
{
    QStringList names;
    for (int group : groups)
        names << diveGroupName(group);
    return names.join(QStringLiteral(", "));
}

// False both for a code without a group and for armstand (group 6), so neither helps a list reach
// a required number of groups.
bool isCountedGroup(const std::optional<int>& group)
{
    return group && *group >= 1 && *group <= 5;
}

// Counts of the items per counted group (1 to 5).
std::map<int, qint64> perGroup(const std::vector<const DiveListValidator::Item*>& items)
{
    // A group gets a key here only once an item has it, so an absent key means zero. Group 6 can
    // get a key too; the callers look up just the numbers in fiveGroupNumbers.
    std::map<int, qint64> counts;
    for (const auto* item : items)
        if (item->group)
            ++counts[*item->group];
    return counts;
}

std::set<int> coveredGroups(const std::vector<const DiveListValidator::Item*>& items)
{
    std::set<int> groups;
    for (const auto* item : items)
        if (isCountedGroup(item->group))
            groups.insert(*item->group);
    return groups;
}

// NaN sorts last, so the order is strict weak whatever the values hold.
bool awardLess(double a, double b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA != nanB)
        return nanB;
    return !nanA && a < b;
}

} // namespace

// Blank entries and entries that are not dive codes are skipped without a message; validate
// reports the latter in its own pass over the list. A well-formed code that the dive table lacks
// is kept, with `known` false and no DD.
std::vector<DiveListValidator::Item> DiveListValidator::items(const QStringList& list, DDColumn column)
{
    std::vector<Item> parsed;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString raw = trimmedSpacesAndTabs(list[i]);
        if (raw.isEmpty())
            continue;
        const auto normalized = normalizedDiveCode(raw);
        if (!normalized)
            continue;
        const auto row = DiveInfo::lookup(normalized->code);
        Item item;
        // The 1-based position in the list as keyed, not among the items: for "101A", "", "201B"
        // the items get 1 and 3. Messages and the round rules depend on this.
        item.index = qint64(i) + 1;
        item.raw = raw;
        item.code = normalized->code;
        item.voluntary = normalized->voluntary;
        item.known = row.has_value();
        // Empty for two reasons, a dive not in the table or one without a DD on this board; the
        // sums skip both.
        item.dd = row ? row->dd(column) : std::nullopt;
        // Taken from the code and not from the table row, so a dive missing from the table can
        // still count for its group.
        item.group = diveGroupNumber(normalized->code);
        parsed.push_back(std::move(item));
    }
    return parsed;
}

// Counts what was typed, valid or not. A mistyped code therefore fills its place in the list and
// gets its own message, instead of also making the list look too short.
qint64 DiveListValidator::enteredCount(const QStringList& list)
{
    return std::count_if(list.begin(), list.end(),
                         [](const QString& entry) { return !trimmedSpacesAndTabs(entry).isEmpty(); });
}

// Dives without a DD add nothing, so the total can be too low while codes are still unknown.
// Rounding comes once, after the sum, so no error builds up from dive to dive.
double DiveListValidator::totalDD(const QStringList& list, DDColumn column)
{
    double sum = 0;
    for (const Item& item : items(list, column))
        if (item.dd)
            sum += *item.dd;
    return roundedToTenths(sum);
}

double DiveListValidator::voluntaryDDTotal(const QStringList& list, DDColumn column)
{
    double sum = 0;
    for (const Item& item : items(list, column))
        if (item.voluntary && item.dd)
            sum += *item.dd;
    return roundedToTenths(sum);
}

// Returns the problems in the order the checks run: number of dives, each entry's code and DD,
// repeats, voluntaries, then groups. An empty result means no check found anything. The early
// returns depend on this order, since the checks after them assume a full list.
QStringList DiveListValidator::validate(const QStringList& list, qint64 numDives, DDColumn column,
                                        DiveListFormat format)
{
    const DiveListRules rules = diveListRules(format);
    QStringList problems;
    const qint64 entered = enteredCount(list);
    // The event's own number of dives wins over the format's. With numDives 0 and nfhs11 the list
    // needs 11, so four entries give "4 of 11 dives listed."; with numDives 0 and open, `required`
    // stays 0 and the count is not checked.
    const qint64 required = numDives >= 1 ? numDives : rules.numDives;

    if (required >= 1) {
        if (entered < required)
            problems << count(entered) + QStringLiteral(" of ") + count(required) + QStringLiteral(" dives listed.");
        else if (entered > required)
            problems << count(entered) + QStringLiteral(" dives listed; the event takes ") + count(required)
                    + QStringLiteral(".");
    }
    // Without a required number a list never counts as complete, so the checks reserved for full
    // lists are skipped.
    const bool complete = required >= 1 && entered >= required;

    // Walks the raw list rather than the items, because the entries that items() drops are the
    // ones to report here.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString raw = trimmedSpacesAndTabs(list[i]);
        if (raw.isEmpty())
            continue;
        const QString dive = QStringLiteral("Dive ") + count(qint64(i) + 1);
        const auto normalized = normalizedDiveCode(raw);
        if (!normalized) {
            problems << dive + QStringLiteral(": \u201c") + raw
                    + QStringLiteral("\u201d isn't a dive code (number + position letter, e.g. 401B).");
            continue;
        }
        const auto row = DiveInfo::lookup(normalized->code);
        if (!row) {
            problems << dive + QStringLiteral(": ") + normalized->code
                    + QStringLiteral(" isn't in the dive table \u2014 the DD must be keyed by hand.");
        } else if (!row->dd(column)) {
            // A dive with no DD on any board is told apart from one that just lacks this board, as
            // the first can't be cured by changing boards.
            if (!row->hasAnyDD())
                problems << dive + QStringLiteral(": ") + normalized->code + QStringLiteral(" (") + row->name
                        + QStringLiteral(") carries no DD \u2014 it isn't a competitive dive.");
            else
                problems << dive + QStringLiteral(": ") + normalized->code + QStringLiteral(" has no DD from the ")
                        + ddColumnTitle(column) + QStringLiteral(" board.");
        }
    }

    const std::vector<Item> parsed = items(list, column);

    // The first earlier item with the same code, or (unless the format allows
    // it) the same dive number, is the one a repeat points to. Kept in hashes
    // so that a long list from a file is not compared pair by pair.
    QHash<QString, size_t> firstByCode;
    QHash<QString, size_t> firstByNumber;
    for (size_t i = 0; i < parsed.size(); ++i) {
        const Item& item = parsed[i];
        const QString number = diveNumber(item.code);
        std::optional<size_t> earlier;
        if (const auto found = firstByCode.constFind(item.code); found != firstByCode.constEnd())
            earlier = *found;
        // The number may have appeared before the exact code did, and the smaller index wins. In
        // 101B, 101A, 101A the third dive finds its code at index 1 and its number at index 0, so
        // it is reported as repeating the number from dive 1 in another position.
        if (!rules.allowSameNumberDifferentPosition)
            if (const auto found = firstByNumber.constFind(number); found != firstByNumber.constEnd())
                earlier = earlier ? std::min(*earlier, *found) : *found;
        if (earlier) {
            const Item& first = parsed[*earlier];
            if (first.code == item.code)
                problems << QStringLiteral("Dive ") + count(item.index) + QStringLiteral(" repeats ") + item.code
                        + QStringLiteral(" (already dive ") + count(first.index) + QStringLiteral(").");
            else
                problems << QStringLiteral("Dive ") + count(item.index) + QStringLiteral(": ") + item.code
                        + QStringLiteral(" repeats dive number ") + number + QStringLiteral(" from dive ")
                        + count(first.index)
                        + QStringLiteral(" in another position \u2014 that counts as the same dive.");
        }
        // Writes back the stored index if there is one and `i` otherwise, so the first occurrence
        // is kept and later repeats point to it.
        firstByCode.insert(item.code, firstByCode.value(item.code, i));
        firstByNumber.insert(number, firstByNumber.value(number, i));
    }

    // These hold pointers into `parsed`, which is const and lives to the end of the function, so
    // they stay valid.
    std::vector<const Item*> all;
    std::vector<const Item*> voluntaries;
    std::vector<const Item*> optionals;
    for (const Item& item : parsed) {
        all.push_back(&item);
        (item.voluntary ? voluntaries : optionals).push_back(&item);
    }

    if (rules.usesVoluntaries) {
        const qint64 m = qint64(voluntaries.size());
        const qint64 n = rules.voluntaryCount;
        // Too many voluntaries is wrong at any stage and is reported at once; too few may just
        // mean the list is unfinished, so that waits until it is complete.
        if (m > n)
            problems << count(m) + QStringLiteral(" voluntary dives marked; ") + rules.name
                    + QStringLiteral(" lists take ") + count(n) + QStringLiteral(".");
        else if (m < n && complete)
            problems << count(m) + QStringLiteral(" voluntary dive") + plural(m) + QStringLiteral(" marked; ")
                    + rules.name + QStringLiteral(" lists need ") + count(n) + QStringLiteral(".");

        if (rules.voluntaryOnePerGroup) {
            const std::map<int, qint64> counts = perGroup(voluntaries);
            for (int group : fiveGroupNumbers) {
                const auto found = counts.find(group);
                if (found != counts.end() && found->second >= 2)
                    problems << count(found->second) + QStringLiteral(" voluntary dives from the ")
                            + diveGroupName(group) + QStringLiteral(" group \u2014 voluntaries are one per group.");
            }
            // A list still being keyed is not told about groups it has no
            // voluntary from yet.
            if (!(m < n && !complete)) {
                std::set<int> missing;
                for (int group : fiveGroupNumbers)
                    if (!counts.count(group))
                        missing.insert(group);
                if (!missing.empty())
                    problems << QStringLiteral("Voluntary dives must include one from each group; missing: ")
                            + groupNames(missing) + QStringLiteral(".");
            }
        }

        if (rules.voluntaryDDCap) {
            double sum = 0;
            for (const Item* item : voluntaries)
                if (item->dd)
                    sum += *item->dd;
            // The sum is not rounded here, so the small margin keeps a total of exactly the cap
            // from failing through binary error. DDs have to exceed 9.0 by more than 0.0001 to be
            // reported, which a total of 9.1 does.
            if (*rules.voluntaryDDCap + 0.0001 < sum)
                problems << QStringLiteral("Voluntary dives total DD ") + oneDecimal(sum) + QStringLiteral(" \u2014 ")
                        + rules.name + QStringLiteral(" caps the voluntaries at ") + oneDecimal(*rules.voluntaryDDCap)
                        + QStringLiteral(".");
        }

        // The remaining rules describe what a full list must contain and would raise false alarms
        // on one still being keyed. The branch for formats without voluntaries stops at the same
        // point.
        if (!complete)
            return problems;

        if (rules.minGroupsInOptionals >= 1) {
            const std::set<int> groups = coveredGroups(optionals);
            const qint64 covered = qint64(groups.size());
            if (covered < rules.minGroupsInOptionals) {
                QString text = QStringLiteral("Optional dives cover only ") + count(covered) + QStringLiteral(" group")
                    + plural(covered);
                if (covered != 0)
                    text += QStringLiteral(" (") + groupNames(groups) + QStringLiteral(")");
                problems << text + QStringLiteral("; at least ") + count(rules.minGroupsInOptionals)
                        + QStringLiteral(" are needed.");
            }
        }

        // Positions are those in the keyed list, so a blank line shifts the dives after it. For
        // the range 6 to 8 with two required, voluntaries at 2, 6 and 9 give "found 1". Too many
        // in a range is reported as well as too few.
        for (const DiveRoundRule& rule : rules.roundRules) {
            const qint64 found = std::count_if(voluntaries.begin(), voluntaries.end(), [&rule](const Item* item) {
                return item->index >= rule.first && item->index <= rule.last;
            });
            if (found != rule.voluntary)
                problems << diveRangeText(rule.first, rule.last) + QStringLiteral(" should include ")
                        + count(rule.voluntary) + QStringLiteral(" voluntary dive") + plural(rule.voluntary)
                        + QStringLiteral(" (found ") + count(found) + QStringLiteral(").");
        }
    } else if (!complete) {
        return problems;
    }

    // Counts voluntary and optional dives together, as the group rules below apply to the whole
    // list.
    const std::map<int, qint64> counts = perGroup(all);
    const auto countOf = [&counts](int group) {
        const auto found = counts.find(group);
        return found == counts.end() ? qint64(0) : found->second;
    };

    if (rules.minGroupsOverall >= 1) {
        const std::set<int> groups = coveredGroups(all);
        const qint64 covered = qint64(groups.size());
        if (covered < rules.minGroupsOverall) {
            QString text = QStringLiteral("The list covers only ") + count(covered) + QStringLiteral(" group")
                + plural(covered);
            if (covered != 0)
                text += QStringLiteral(" (") + groupNames(groups) + QStringLiteral(")");
            problems << text + QStringLiteral("; ") + rules.name + QStringLiteral(" lists need at least ")
                    + count(rules.minGroupsOverall) + QStringLiteral(".");
        }
    }

    if (rules.minPerGroup >= 1) {
        for (int group : fiveGroupNumbers) {
            const qint64 have = countOf(group);
            if (have >= rules.minPerGroup)
                continue;
            // With a minimum of one, falling short means having none, so the message can say so
            // plainly.
            if (rules.minPerGroup == 1)
                problems << QStringLiteral("No dive from the ") + diveGroupName(group) + QStringLiteral(" group; ")
                        + rules.name + QStringLiteral(" lists need every group.");
            else
                problems << QStringLiteral("Only ") + count(have) + QStringLiteral(" dive") + plural(have)
                        + QStringLiteral(" from the ") + diveGroupName(group) + QStringLiteral(" group; ") + rules.name
                        + QStringLiteral(" lists need at least ") + count(rules.minPerGroup) + QStringLiteral(".");
        }
    }

    // Zero means no limit, hence the guard; without it each group with a dive would be reported.
    if (rules.maxPerGroup >= 1) {
        for (int group : fiveGroupNumbers) {
            const qint64 have = countOf(group);
            if (have > rules.maxPerGroup)
                problems << count(have) + QStringLiteral(" dives from the ") + diveGroupName(group)
                        + QStringLiteral(" group (at most ") + count(rules.maxPerGroup) + QStringLiteral(" allowed).");
        }
    }

    return problems;
}

QString DiveListValidator::summary(const QStringList& list, qint64 numDives, DDColumn column, bool showVoluntary)
{
    const qint64 entered = enteredCount(list);
    QStringList parts;
    if (numDives < 1)
        parts << count(entered) + QStringLiteral(" dive") + plural(entered);
    else
        parts << count(entered) + QStringLiteral(" of ") + count(numDives) + QStringLiteral(" dives");
    const double total = totalDD(list, column);
    if (total > 0)
        parts << QStringLiteral("DD ") + oneDecimal(total);
    if (showVoluntary) {
        const double voluntary = voluntaryDDTotal(list, column);
        if (voluntary > 0)
            parts << QStringLiteral("voluntary ") + oneDecimal(voluntary);
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

std::vector<double> DiveListValidator::countingAwards(const std::vector<double>& awards)
{
    std::vector<double> sorted = awards;
    std::stable_sort(sorted.begin(), sorted.end(), awardLess);
    const size_t n = sorted.size();
    // The number dropped at each end: none up to three awards, one for four to six, two from
    // seven. Five and seven awards both leave three, four leave two and six leave four; an empty
    // panel stays empty.
    const size_t drop = n <= 3 ? 0 : (n <= 6 ? 1 : 2);
    return std::vector<double>(sorted.begin() + qsizetype(drop), sorted.end() - qsizetype(drop));
}

// Awards of 6, 6.5, 7 and 7.5 keep 6.5 and 7, which add up to 13.5; times 3 and divided by the 2
// kept, that is 20.25. The DD is not applied here.
double DiveListValidator::awardsTotal(const std::vector<double>& awards)
{
    const std::vector<double> counting = countingAwards(awards);
    if (counting.empty())
        return 0;
    double sum = 0;
    for (double award : counting)
        sum += award;
    // Panels of four and six are put on the scale of three judges; five and
    // seven or more are added as they stand.
    if (awards.size() == 4 || awards.size() == 6)
        sum = sum * 3 / double(counting.size());
    return roundedToHundredths(sum);
}

// Rounds the finished sum to hundredths, not the points of each dive on the way.
double DiveListValidator::sheetPoints(const std::vector<DiveScore>& sheet)
{
    double sum = 0;
    for (const DiveScore& score : sheet)
        sum += score.points();
    return roundedToHundredths(sum);
}

// Makes one row per entry, blank or invalid ones included, so row i always belongs to entry i;
// items() would close the gaps.
std::vector<DiveScore> DiveListValidator::scoreSheet(const QStringList& codes, DDColumn column)
{
    std::vector<DiveScore> sheet;
    sheet.reserve(size_t(codes.size()));
    for (const QString& entry : codes) {
        DiveScore score;
        score.code = trimmedSpacesAndTabs(entry).toUpper();
        // An entry that is not a code keeps its upper-cased text and the default values of
        // DiveScore. A valid code without a DD on this board gets 0.
        if (const auto normalized = normalizedDiveCode(entry)) {
            score.isVoluntary = normalized->voluntary;
            if (const auto row = DiveInfo::lookup(normalized->code))
                score.dd = row->dd(column).value_or(0);
        }
        sheet.push_back(std::move(score));
    }
    return sheet;
}

QString DiveListValidator::awardsText(const std::vector<double>& awards)
{
    QStringList texts;
    for (double award : awards) {
        double whole = 0;
        // Whole awards are shown without a decimal and the others with one, so 7 and 7.5 give "7
        // 7.5". The finite test comes first because modf of an infinity returns a zero fraction
        // and would pass for a whole number.
        const bool integral = std::isfinite(award) && std::modf(award, &whole) == 0;
        texts << fixedNumberText(award, integral ? 0 : 1);
    }
    return texts.join(u' ');
}

// Gives 6 rows when the event has no number of dives and never more than 11, so 5 stays 5 and 20
// becomes 11.
qint64 diveSheetRowCount(qint64 numDives)
{
    if (numDives <= 0)
        return 6;
    return std::min<qint64>(numDives, 11);
}

} // namespace qvl
