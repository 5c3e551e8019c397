// Linked into every test executable (corvelle_add_test adds it): before the test's main() runs, the
// process gets a private folder of its own (mode 0700), removed again when the process ends, and
// everything the application would share with the user's other processes points into it:
//
//   XDG_RUNTIME_DIR  "<folder>/run" (0700): where the application's single instance locks and listens;
//   TMPDIR           "<folder>": the temporary folder, whose "runtime-<uid>" the application falls back
//                    to and where a launch also looks for an instance started earlier, whatever its
//                    own runtime folder.
//
// The folder's name is short ("<temp>/corvelle-XXXXXX"): the sockets of the tests' instances are made
// in folders below it, and a socket's path has room for 107 bytes only.
//
// So a test, and every program it starts (they inherit the environment), never meets another run of
// the suite or an application the same user runs: a later launch never hands its request to one of
// theirs. A test that needs other folders sets these variables itself.
//
// Named .cc so the test-support glob, which compiles every .cpp under tests/support/ into a library
// that would leave this unreferenced object out, leaves it alone.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

class PrivateFolders
{
public:
    PrivateFolders()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp == '/' ? temp : "/tmp") + "/corvelle-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail(pattern);
        m_folder = pattern;
        const std::string run = m_folder + "/run";
        if (::mkdir(run.c_str(), 0700) != 0)
            fail(run);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        ::setenv("TMPDIR", m_folder.c_str(), 1);
    }

    ~PrivateFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

private:
    // No test runs where the shared folders would be used instead.
    [[noreturn]] static void fail(const std::string& path)
    {
        std::fprintf(stderr, "cannot make the test's private folder %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::_Exit(1);
    }

    std::string m_folder;
};

const PrivateFolders folders;

} // namespace
