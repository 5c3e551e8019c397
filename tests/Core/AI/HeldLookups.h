#pragma once

// Name lookups that get no answer until the test lets them go, as under a name server that never
// answers. This test program defines its own getaddrinfo, which takes the place of the C library's for
// every library of the process (libcurl's resolver thread included): a lookup of a name under
// "held.test" waits until released, then answers that the name does not exist; any other name goes to
// the C library. A held lookup that nobody releases answers by itself after `patience`, so that a test
// stuck behind it ends rather than hangs; answersByPatience() then tells.
//
// One instance at a time; its end releases every lookup still held.
namespace Testing {

class HeldLookups
{
public:
    static constexpr const char* suffix = ".held.test";
    static constexpr int patienceMs = 10000;

    HeldLookups();
    ~HeldLookups();
    HeldLookups(const HeldLookups&) = delete;
    HeldLookups& operator=(const HeldLookups&) = delete;

    // Lookups of a held name begun so far.
    int started() const;
    // Held lookups that have not answered yet.
    int held() const;
    // Held lookups that answered because nobody released them in time.
    int answeredByPatience() const;
    // Lets every held lookup (and every later one) answer; waits until each has returned to its caller.
    void releaseAll();
};

} // namespace Testing
