#pragma once

// Application-wide event filters see every object that receives an event,
// including objects of libraries built with hidden type information (Qt
// WebEngine's internal widgets). The undefined-behaviour sanitizer cannot
// check the dynamic type of such objects and reports an "invalid vptr" for
// any member call on them, stopping sanitized builds as soon as a report
// window opens. Filters marked with this attribute skip only that check.
#if defined(__clang__) || defined(__GNUC__)
#define QVL_NO_SANITIZE_VPTR __attribute__((no_sanitize("vptr")))
#else
#define QVL_NO_SANITIZE_VPTR
#endif
