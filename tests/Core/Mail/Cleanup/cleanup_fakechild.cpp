// A stand-in for the script tool in the trash-batch tests: records each command line and answers as
// CLEANUP_FAKE_MODE says.
//   count (default)  prints the number of ids it was given
//   garbage          prints a text that is not a number
//   print:<text>     prints that text
//   fail:<n>         the n-th run (1-based) fails with a time-out error
// Command line: <exe> -e <program> <account> <folder> <ids...>; each run appends
// "<account>|<folder>|<id> <id> ..." to the file CLEANUP_FAKE_LOG.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* logPath = std::getenv("CLEANUP_FAKE_LOG");
    const char* modeEnv = std::getenv("CLEANUP_FAKE_MODE");
    const std::string mode = modeEnv ? modeEnv : "count";
    if (argc < 5 || std::string(argv[1]) != "-e") {
        std::fprintf(stderr, "bad command line (-1)\n");
        return 1;
    }
    int run = 1;
    if (logPath) {
        std::ifstream previous(logPath);
        std::string line;
        while (std::getline(previous, line))
            ++run;
        std::ofstream log(logPath, std::ios::app);
        log << argv[3] << '|' << argv[4] << '|';
        for (int i = 5; i < argc; ++i)
            log << (i > 5 ? " " : "") << argv[i];
        log << '\n';
    }
    if (mode.rfind("fail:", 0) == 0 && std::atoi(mode.c_str() + 5) == run) {
        std::fprintf(stderr, "execution error: Mail got an error: AppleEvent timed out. (-1712)\n");
        return 1;
    }
    if (mode == "garbage")
        std::printf("missing value\n");
    else if (mode.rfind("print:", 0) == 0)
        std::printf("%s\n", mode.c_str() + 6);
    else
        std::printf("%d\n", argc - 5);
    return 0;
}
