#pragma once

// How long a test waits for the state it checks before it calls the wait a hang: the one deadline of
// every QTRY_*_WITH_TIMEOUT, QSignalSpy::wait, QTest::qWaitFor and blocking wait of the tests. It is a
// bound, not a measure: the wait ends as soon as the state is there, so a long bound costs nothing when
// things go right, and it holds for the sanitizer build beside twice as many busy processes as the
// machine has cores. A wait that expects something NOT to happen is a measure, and keeps its own time.
namespace Testing {

inline constexpr int hangBoundMs = 30000;

} // namespace Testing
