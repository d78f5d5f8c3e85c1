#pragma once

// The short text a computer's swim payload keeps beside the event it stores
// the swim in: a digest of the phone event the swim was filed under then, so
// that a receiver tells a phone that moved the swim since.

#include <QString>
#include <QUuid>

#include <optional>

namespace qvl {

// The first 16 hexadecimal digits of the SHA-1 of the JSON text of
// {"eventID": the phone event's ID}, or of {} without one: what
// shownMembersDigest gives for that object, made without its tree (a diff
// makes one for every swim).
QString shownPhoneEventDigestOf(const std::optional<QUuid>& phoneEvent);

} // namespace qvl
