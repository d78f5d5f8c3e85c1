#pragma once

// Programs of other projects that tests run to check what we write (a
// format's reference decoder, another program's reader of a file we export).
// They live beside the checkout, not in it, so a developer's machine may
// lack them: there the test skips, saying where it looked. A CI run
// (CI=true) that skipped them would report as passed checks it never made,
// so under CI a missing program fails the test.

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace qvl::test {

// Whether this run is a CI run: CI set to anything but "", "0" or "false".
inline bool underContinuousIntegration()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return !ci.isEmpty() && ci != "0" && ci != "false";
}

// Why the program at `path` cannot be run ("" when it can), naming
// `setting`, the build option that says where it is.
inline std::string referenceToolMissing(const QString& path, const char* setting)
{
    if (QFileInfo(path).isExecutable())
        return {};
    return "The reference program " + path.toStdString() + " is missing (set " + setting + " to its path)";
}

} // namespace qvl::test

// In a test's body: goes on when the program at `path` can be run; when it
// cannot, fails the test under CI and skips it elsewhere, with the message
// of `referenceToolMissing`. What the test checked before it stands.
#define QVL_REQUIRE_REFERENCE_TOOL(path, setting)                                                  \
    do {                                                                                           \
        const std::string qvlReferenceToolMissing_ = ::qvl::test::referenceToolMissing(path, setting); \
        if (!qvlReferenceToolMissing_.empty()) {                                                   \
            if (::qvl::test::underContinuousIntegration())                                         \
                GTEST_FAIL() << qvlReferenceToolMissing_ << "; a CI run needs it";                 \
            else                                                                                   \
                GTEST_SKIP() << qvlReferenceToolMissing_;                                          \
        }                                                                                          \
    } while (false)
