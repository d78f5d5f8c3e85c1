#pragma once

// The entry of a fuzz target is an ordinary function, so that the replay test
// of the normal build can call it; the libFuzzer program of the QVL_FUZZ build
// gets `LLVMFuzzerTestOneInput` calling it as well.
//
//     QVL_FUZZ_TARGET(zip_archive)
//     {
//         ... use data and size; return 0 ...
//     }
//
// defines `int qvlFuzz_zip_archive(const std::uint8_t* data, std::size_t size)`.
// A target returns 0. It signals a finding by crashing: a sanitizer report, an
// exception it does not expect (the reader's documented error type is caught
// by the target), or a failed QVL_FUZZ_CHECK of a property that must hold for
// every input.

#include <QByteArray>
#include <QDateTime>

#include <cstddef>
#include <cstdint>

#ifdef QVL_FUZZ_BUILD
#define QVL_FUZZ_ENTRY_(name)                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                                \
        return qvlFuzz_##name(data, size);                                           \
    }
#else
#define QVL_FUZZ_ENTRY_(name)
#endif

#define QVL_FUZZ_TARGET(name)                                        \
    int qvlFuzz_##name(const std::uint8_t* data, std::size_t size); \
    QVL_FUZZ_ENTRY_(name)                                            \
    int qvlFuzz_##name(const std::uint8_t* data, std::size_t size)

// Aborts with the failed condition when it does not hold.
#define QVL_FUZZ_CHECK(condition)                                      \
    do {                                                               \
        if (!(condition))                                              \
            ::qvl::fuzz::checkFailed(#condition, __FILE__, __LINE__);  \
    } while (false)

// Aborts with the message: a state no input may reach.
#define QVL_FUZZ_FAIL(message) ::qvl::fuzz::checkFailed(message, __FILE__, __LINE__)

namespace qvl::fuzz {

[[noreturn]] void checkFailed(const char* condition, const char* file, int line);

// The input as a QByteArray that shares the fuzzer's buffer (no copy). The
// buffer lives until the entry returns.
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Names the input being run, for the message of a failed check in the replay
// test (libFuzzer names its own inputs).
void setInputLabel(const QByteArray& label);

// A fixed moment for writers that stamp the time, so targets stay
// deterministic.
QDateTime fixedMoment();

} // namespace qvl::fuzz
