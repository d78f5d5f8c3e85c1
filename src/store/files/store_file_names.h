#pragma once

// The names the store gives the files it makes: time stamps, titles cut to
// fit, and a name no file has yet.

#include <QDateTime>
#include <QString>

namespace qvl {

// "yyyyMMdd-HHmmss" in local time.
QString backupTimeStamp(const QDateTime& moment);
// "2024-05-01 09:30:05 +0000": the moment in UTC.
QString utcDescription(const QDateTime& moment);

// The longest file name, in bytes, that Linux file systems take.
constexpr qsizetype maxFileNameBytes = 255;
// The most bytes a title may take in a name the store makes: the longest
// ending the store puts after one (" - original with unreadable items - ",
// a stamp and ".rurozu", 60 bytes) still fits.
constexpr qsizetype maxFileTitleBytes = maxFileNameBytes - 64;

// `text` cut to at most `maxBytes` bytes of UTF-8, at the end of a whole
// character: a character of several bytes, or a surrogate pair, is kept
// whole or left out whole.
QString cutToUtf8Bytes(const QString& text, qsizetype maxBytes);

// A path in `folder` for `prefix` + time stamp + `suffix` that names no
// existing directory entry (a dangling symbolic link counts as taken): the stamp of `moment`, moved on by a second at a time while
// the name is taken, so that two files written within one second never
// replace each other and every name keeps the stamp's form. A name over
// `maxFileNameBytes` has its prefix cut to fit (callers bound their titles
// first, so that the prefix's own ending stays).
QString distinctStampedPath(const QString& folder, const QString& prefix, const QString& suffix,
                            const QDateTime& moment);

} // namespace qvl
