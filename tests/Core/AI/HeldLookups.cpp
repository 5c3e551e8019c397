/*
 * Stands in for the C library's getaddrinfo and steers it from a test through one process-wide
 * registry, guarded by its mutex. While an instance is active, a lookup of a held name counts
 * itself and sleeps on the condition variable until releaseAll() sets the flag or its patience
 * runs out. releaseAll() then sleeps on the same variable until the count of held lookups is back
 * to zero.
 */
#include "HeldLookups.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <string_view>

namespace {

struct Registry
{
    std::mutex lock;
    std::condition_variable changed;
    bool active = false;
    bool released = false;
    int started = 0;
    int held = 0;
    int byPatience = 0;
};

Registry& registry()
{
    static Registry* r = new Registry; // never destroyed: a resolver thread may outlive the program's end
    return *r;
}

bool isHeldName(const char* node)
{
    if (!node)
        return false;
    const std::string_view name(node);
    const std::string_view suffix(Testing::HeldLookups::suffix);
    // The strict comparison asks for at least one character before the suffix: "a.held.test" (11
    // characters against 10) is held, ".held.test" alone is not.
    return name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    Registry& r = registry();
    if (isHeldName(node)) {
        std::unique_lock lock(r.lock);
        if (r.active) {
            ++r.started;
            ++r.held;
            r.changed.notify_all();
            // The wait gives up the mutex while it sleeps, so started(), held() and releaseAll()
            // can run meanwhile. The predicate also lets a lookup that begins after the release
            // through at once.
            const bool released =
                r.changed.wait_for(lock, std::chrono::milliseconds(Testing::HeldLookups::patienceMs),
                                   [&r] { return r.released; });
            if (!released)
                ++r.byPatience;
            --r.held;
            // Wakes releaseAll(), which may be waiting for this count to reach zero.
            r.changed.notify_all();
            return EAI_NONAME;
        }
    }
    // RTLD_NEXT finds the definition after this one in the search order; calling getaddrinfo by
    // name would come back here. The registry's mutex is no longer held at this point, so a real
    // lookup blocks nobody.
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}

namespace Testing {

HeldLookups::HeldLookups()
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    r.active = true;
    r.released = false;
    r.started = 0;
    r.byPatience = 0;
}

HeldLookups::~HeldLookups()
{
    releaseAll();
    Registry& r = registry();
    // releaseAll() has dropped the mutex by now. A held name looked up in between still finds the
    // released flag set and answers at once.
    const std::lock_guard lock(r.lock);
    r.active = false;
}

int HeldLookups::started() const
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    return r.started;
}

int HeldLookups::held() const
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    return r.held;
}

int HeldLookups::answeredByPatience() const
{
    Registry& r = registry();
    const std::lock_guard lock(r.lock);
    return r.byPatience;
}

void HeldLookups::releaseAll()
{
    Registry& r = registry();
    std::unique_lock lock(r.lock);
    r.released = true;
    r.changed.notify_all();
    r.changed.wait(lock, [&r] { return r.held == 0; });
}

} // namespace Testing
