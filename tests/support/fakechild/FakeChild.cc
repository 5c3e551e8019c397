// A stand-in for the script tool in the runner's tests. Command line: FakeChild -e <script> <args...>,
// like the real tool; the "program text" is a script of steps, one per line:
//
//   stdout <text>    writes text to standard output (escapes: \n \t \\ \xHH)
//   stderr <text>    writes text to standard error (same escapes), flushed at once
//   flood <n> <text> writes text (same escapes) n times to standard error, in large writes: a child
//                    that pours out error output
//   args             writes the arguments after the script to stdout, each followed by "\n"
//   touch <path>     creates the file (lets a test see that the child started)
//   pause <ms>       waits (only to split output into separate chunks, never to time anything)
//   hang             waits until terminated
//   signal <n>       raises signal n
//   exit <code>      exits with that status (the default after the last step is 0)
//
// Named .cc so the test-support glob, which compiles every .cpp under tests/support/, leaves it alone.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'n')
            out += '\n';
        else if (c == 't')
            out += '\t';
        else if (c == 'x' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

void writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || std::string(argv[1]) != "-e") {
        writeAll(2, "usage: FakeChild -e <script> <args...> (-2741)\n");
        return 1;
    }
    const std::string script = argv[2];
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        const std::string line = script.substr(start, end - start);
        start = end + 1;
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "stdout")
            writeAll(1, unescape(rest));
        else if (verb == "stderr")
            writeAll(2, unescape(rest));
        else if (verb == "flood") {
            const size_t gap = rest.find(' ');
            const long count = std::atol(rest.substr(0, gap).c_str());
            const std::string unit =
                gap == std::string::npos ? std::string() : unescape(rest.substr(gap + 1));
            std::string block;
            long inBlock = 0;
            while (inBlock < count && block.size() < 256 * 1024) {
                block += unit;
                ++inBlock;
            }
            for (long written = 0; inBlock > 0 && written < count; written += inBlock) {
                const long now = std::min(inBlock, count - written);
                writeAll(2, now == inBlock ? block : block.substr(0, size_t(now) * unit.size()));
            }
        } else if (verb == "args") {
            for (int i = 3; i < argc; ++i)
                writeAll(1, std::string(argv[i]) + "\n");
        } else if (verb == "touch") {
            if (FILE* f = std::fopen(rest.c_str(), "w"))
                std::fclose(f);
        } else if (verb == "pause")
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
        else if (verb == "hang") {
            for (;;)
                ::pause();
        } else if (verb == "signal") {
            std::signal(std::atoi(rest.c_str()), SIG_DFL);
            std::raise(std::atoi(rest.c_str()));
        } else if (verb == "exit")
            return std::atoi(rest.c_str());
    }
    return 0;
}
