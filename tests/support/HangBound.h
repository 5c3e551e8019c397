#pragma once

// How long a test waits for the state it checks before it calls the wait a hang: the one deadline of
// every QTRY_*, QSignalSpy::wait, QTest::qWaitFor and blocking wait of the tests. It is a bound, not a
// measure: the wait ends as soon as the state is there, so a long bound costs nothing when things go
// right, and it holds for the sanitizer build beside twice as many busy processes as the machine has
// cores. A wait that expects something NOT to happen is a measure, and keeps its own time.
//
// corvelle_add_test puts this header first in every test source, so Qt Test's QTRY_* that name no
// timeout, which would give up after 5 s, wait this bound as well.

#include <QtTest/qtestcase.h>

namespace Testing {

inline constexpr int hangBoundMs = 30000;

} // namespace Testing

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::Testing::hangBoundMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::Testing::hangBoundMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::Testing::hangBoundMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, ::Testing::hangBoundMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, ::Testing::hangBoundMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, ::Testing::hangBoundMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, ::Testing::hangBoundMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, ::Testing::hangBoundMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, ::Testing::hangBoundMs)
