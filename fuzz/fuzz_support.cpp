#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Present only when a sanitizer's runtime is linked in: a build without one
// (a release build of the tests) must still link, so the symbol is weak.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace qvl::fuzz {

namespace {

QByteArray& inputLabel()
{
    static QByteArray label;
    return label;
}

void printInputLabel()
{
    if (!inputLabel().isEmpty())
        std::fprintf(stderr, "fuzz input: %s\n", inputLabel().constData());
}

} // namespace

void checkFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", condition, file, line);
    printInputLabel();
    std::fflush(stderr);
    std::abort();
}

QDateTime fixedMoment()
{
    return QDateTime(QDate(2024, 3, 5), QTime(12, 0));
}

void setInputLabel(const QByteArray& label)
{
    inputLabel() = label;
    // A sanitizer report ends the process; say which input caused it.
    static const bool installed = [] {
        if (&__sanitizer_set_death_callback == nullptr)
            return false;
        __sanitizer_set_death_callback(&printInputLabel);
        return true;
    }();
    (void)installed;
}

} // namespace qvl::fuzz

#ifdef QVL_FUZZ_BUILD
// Dates are read and written in local time: fuzz in the zone the tests use,
// so that a finding replays the same way in the test build.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "America/New_York", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
    return 0;
}
#endif
