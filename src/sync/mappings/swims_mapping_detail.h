#pragma once

// What the swims mapping's own files share: a swim's signature and derived
// ID, which both the payloads and the placement of arriving swims use, and
// running a walk in parts on several threads.

#include "model/swim_result.h"

#include <QString>
#include <QUuid>

#include <future>
#include <optional>
#include <system_error>
#include <vector>

namespace qvl::swims_sync_mapping {

// The signature of the swim with its athlete and team given apart (the
// phone's IDs of a stored swim's, with no copy of the swim made for them).
QString swimSignature(const SwimResult& swim, const std::optional<QUuid>& athleteID,
                      const std::optional<QUuid>& teamID);
// The phone's ID of a swim of the signature in the meet (its remote ID's
// text, or its lower-cased name when it has none).
QUuid derivedSwimID(const QString& signature, const QString& meet);
// Whether an ID has the version and variant bits every derived ID has.
bool hasDerivedForm(const QUuid& id);
// The mark a swim's signature names, in hundredths.
qint64 markOf(const SwimResult& swim);

// fn(0) ... fn(parts - 1), each on a thread of its own but the last, which
// runs here (as does any part for which no thread can be had); the answers
// in order of the parts.
template <typename Fn>
auto inParts(qsizetype parts, const Fn& fn) -> std::vector<decltype(fn(qsizetype()))>
{
    using Answer = decltype(fn(qsizetype()));
    std::vector<std::future<Answer>> running;
    for (qsizetype p = 0; p < parts; ++p) {
        try {
            running.push_back(p + 1 == parts ? std::async(std::launch::deferred, fn, p)
                                             : std::async(std::launch::async, fn, p));
        } catch (const std::system_error&) {
            running.push_back(std::async(std::launch::deferred, fn, p));
        }
    }
    // The last part is made first, here, while the others run: waiting on
    // the parts in order would leave it until they had all ended.
    std::vector<std::optional<Answer>> got(running.size());
    if (!running.empty())
        got.back() = running.back().get();
    for (size_t p = 0; p + 1 < running.size(); ++p)
        got[p] = running[p].get();
    std::vector<Answer> answers;
    answers.reserve(got.size());
    for (auto& answer : got)
        answers.push_back(std::move(*answer));
    return answers;
}

} // namespace qvl::swims_sync_mapping
