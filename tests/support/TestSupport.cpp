// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Gives the tests scratch directories, byte comparison and runs of built programs in child
// processes. A run starts from the words of testLauncher, redirects the child's streams into files
// of a TempDir of its own, waits, and passes those files through fromTextStream into a RunResult.
// preadFault and shrinkBeforePread start nothing: they fill RunOptions whose environment steers
// the preload library in that child. For allocation logs, allocationsOutsideTheCLibrary picks
// lines, and allocatingFunction looks each up in the map from functionsOf.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorbel-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string and path_ is
    // set only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error_code, remove_all reports file system errors instead of throwing; an exception
    // that left a destructor would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::put(const std::string& name, const Bytes& bytes) const {
    const std::string path = file(name);
    // ADD_FAILURE marks the test as failed but does not stop it, so the path is returned even when
    // nothing was written.
    if (!writeFile(path, bytes)) ADD_FAILURE() << "cannot write " << path;
    return path;
}

bool writeSparseFile(const std::string& path,
                     const std::vector<std::pair<std::int64_t, Bytes>>& parts) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool written = true;
    for (const auto& [offset, bytes] : parts) {
        // A short write counts as a failure, and after the first one the remaining parts are
        // skipped.
        written = written && ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                                 static_cast<ssize_t>(bytes.size());
    }
    // close stands first so that the descriptor is released after a failed write too; its own
    // error also makes the result false.
    return ::close(fd) == 0 && written;
}

namespace {
std::string hexLine(const Bytes& bytes, std::size_t from) {
    char text[8];
    std::snprintf(text, sizeof text, "%06zx", from);
    std::string line = text;
    // A row that starts at or past the end of `bytes` shows its offset alone, which is how the
    // shorter side of a comparison appears.
    for (std::size_t i = from; i < from + 16 && i < bytes.size(); ++i) {
        std::snprintf(text, sizeof text, " %02x", bytes[i]);
        line += text;
    }
    return line + "\n";
}
}  // namespace

::testing::AssertionResult sameBytes(const Bytes& actual, const Bytes& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // Rounds down to a row of 16: a difference at 37 gives row 32, and the dump runs from 0 to 64.
    // When one side is a prefix of the other, `at` is the shorter size.
    const std::size_t row = at & ~std::size_t{15};
    std::string dump;
    // The test for 32 keeps the unsigned subtraction from wrapping near the start of the data.
    for (std::size_t from = row >= 32 ? row - 32 : 0; from <= row + 32; from += 16) {
        dump += "  actual   " + hexLine(actual, from) + "  expected " + hexLine(expected, from);
    }
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at << "\n"
                                         << dump;
}

namespace {
std::string slurp(const std::string& path) {
    const Bytes bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

namespace {
// Looks back into `text`, not `plain`, so a CR that was dropped still vouches for its LF:
// "a\r\nb\n" becomes "a\nb<bare LF>\n". A CR without an LF after it stays.
std::string fromTextStream(const std::string& text) {
    if (!crlfTextStreams()) return text;
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) plain += "<bare LF>";
        plain += text[i];
    }
    return plain;
}

std::string fromEnvironment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set, unlike in crlfTextStreams, where being
    // set is enough.
    return value != nullptr && *value != '\0' ? value : otherwise;
}
}  // namespace

std::string quorbelPath() {
    return fromEnvironment("QUORBEL_TEST_QUORBEL", QUORBEL_PATH);
}
std::string d88listPath() {
    return fromEnvironment("QUORBEL_TEST_D88LIST", D88LIST_PATH);
}
std::string d88splitPath() {
    return fromEnvironment("QUORBEL_TEST_D88SPLIT", D88SPLIT_PATH);
}
bool crlfTextStreams() {
    return std::getenv("QUORBEL_TEST_CRLF") != nullptr;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const RunOptions& options) {
    const Bytes* input = options.input;
    TempDir capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");
    std::vector<std::string> argvStrings = testLauncher();
    argvStrings.push_back(program);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once argvStrings is complete, since a later push_back could move
    // the strings. execvp needs the null at the end.
    for (std::string& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (input != nullptr) {
        // The whole input is written before the fork, while nobody reads, so more than the pipe
        // holds would block here for good. The write end is closed afterwards, or the program
        // would never see the end of its input.
        if (input->size() > 65536 || ::pipe(pipeFds) != 0 ||
            ::write(pipeFds[1], input->data(), input->size()) !=
                static_cast<ssize_t>(input->size())) {
            ADD_FAILURE() << "cannot fill the input pipe";
            return {};
        }
        ::close(pipeFds[1]);
    }
    int goneFds[2] = {-1, -1};
    if (options.stdoutReaderGone) {
        if (::pipe(goneFds) != 0) {
            ADD_FAILURE() << "cannot make the output pipe";
            return {};
        }
        ::close(goneFds[0]);  // before the program starts: it never has a reader
    }
    // Without this, parent and child would both hold a copy of the same unwritten stdio output
    // after the fork.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = input != nullptr ? pipeFds[0] : ::open("/dev/null", O_RDONLY);
        const std::string& outTo = options.stdoutPath.empty() ? outPath : options.stdoutPath;
        // When several are set, stdoutReaderGone wins over stdoutFd, and that over
        // stdoutRefusesWrites; stdoutPath counts only without them.
        const int out = options.stdoutReaderGone ? goneFds[1]
                        : options.stdoutFd >= 0  ? options.stdoutFd
                        : options.stdoutRefusesWrites
                            ? ::epoll_create1(0)
                            : ::open(outTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Sharing the descriptor also shares the file position, so neither stream overwrites the
        // other.
        const int err = options.stderrToStdout
                            ? out
                            : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // chdir comes before execvp, so a relative program path with a slash is looked up from
        // `dir`. A failed setup and a failed execvp both show as status 127.
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0) {
            ::_exit(127);
        }
        if (options.closeStdin) ::close(0);
        // A neutral locale, so that the words are English unless a test asks;
        // UTF-8 all the same, which wine needs to map a Japanese file name.
        for (const char* name : {"LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
        ::setenv("LANG", "C.UTF-8", 1);
        // Applied last, so that a test can override the locale set above.
        for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (input != nullptr) ::close(pipeFds[0]);
    if (options.stdoutReaderGone) ::close(goneFds[1]);
    RunResult result;
    // The child may not have reached execvp yet at this point. The timeout starts only when this
    // call returns.
    if (pid > 0 && options.whileRunning) options.whileRunning(pid);
    int wstatus = 0;
    pid_t waited = -1;
    if (pid > 0 && options.timeout.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + options.timeout;
        // With WNOHANG, waitpid gives 0 while the child still runs.
        while ((waited = ::waitpid(pid, &wstatus, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (waited == 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie.
            waited = ::waitpid(pid, &wstatus, 0);
        }
    } else if (pid > 0) {
        waited = ::waitpid(pid, &wstatus, 0);
    }
    // A program ended by a signal or killed at the timeout keeps the status -1.
    if (waited == pid && !result.timedOut && WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    }
    result.out = fromTextStream(slurp(outPath));
    result.err = fromTextStream(slurp(errPath));
    return result;
}

std::vector<std::string> testLauncher() {
    std::vector<std::string> words;
    const char* launcher = std::getenv("QUORBEL_TEST_LAUNCHER");
    std::string word;
    for (const char* p = launcher != nullptr ? launcher : "";; ++p) {
        // The terminating null ends a word as a space does, so the last word is not lost. Runs of
        // spaces give no empty words, and there is no quoting: a word cannot contain a space.
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

std::string preloadShim() {
#if defined(QUORBEL_PRELOAD_SHIM) && !defined(QUORBEL_SANITIZED)
    // Under a launcher, LD_PRELOAD would be set for the launcher's process too.
    if (testLauncher().empty()) return QUORBEL_PRELOAD_SHIM;
#endif
    return {};
}

std::vector<std::string> allocationsOutsideTheCLibrary(const std::string& log) {
    const Bytes text = readFile(log);
    const std::string logged(text.begin(), text.end());
    std::vector<std::string> outside;
    std::size_t start = 0;
    for (std::size_t end; (end = logged.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = logged.substr(start, end - start);
        // The line the library adds when its table is full names neither object, so it is kept,
        // and an overflow does not pass for an empty result.
        if (line.find("/libc.so.6") == std::string::npos &&
            line.find("/ld-linux") == std::string::npos)
            outside.push_back(line);
    }
    return outside;
}

std::map<unsigned long, std::string> functionsOf(const std::string& program) {
    std::map<unsigned long, std::string> functions;
    const std::string command = "nm -C --defined-only '" + program + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return functions;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        unsigned long address = 0;
        char kind = 0;
        int used = 0;
        // %n is not counted in sscanf's result, so 2 is a full match. `used` marks where the name
        // starts; the rest of the line is taken whole because demangled names can contain spaces.
        if (std::sscanf(line, "%lx %c %n", &address, &kind, &used) < 2) continue;
        if (kind != 'T' && kind != 't' && kind != 'W' && kind != 'w') continue;
        std::string name = line + used;
        if (!name.empty() && name.back() == '\n') name.pop_back();
        functions[address] = name;
    }
    pclose(pipe);
    return functions;
}

std::string allocatingFunction(const std::map<unsigned long, std::string>& functions,
                               const std::string& line) {
    const unsigned long offset = std::stoul(line.substr(line.rfind(' ') + 1), nullptr, 16);
    // upper_bound finds the first function beyond the offset, so the one before it starts at or
    // below: with functions at 0x1000 and 0x1200, 0x11f0 gives the first and 0x1200 the second.
    // Function sizes are not known here, so an offset past the last start gives the last function.
    auto at = functions.upper_bound(offset);
    if (at == functions.begin()) return {};
    return std::prev(at)->second;
}

RunOptions preadFault(long call, bool shortFirst) {
    RunOptions options;
    options.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_FAIL_PREAD", std::to_string(call)}};
    // The library tests only whether this variable is set, so it must be absent, not "0", for a
    // plain failure.
    if (shortFirst) options.env.emplace_back("QUORBEL_FAIL_PREAD_SHORT", "1");
    return options;
}

RunOptions shrinkBeforePread(long call, long length) {
    RunOptions options;
    // Together with QUORBEL_SHRINK_TO, this number only picks the call; the library does not make
    // that read fail.
    options.env = {{"LD_PRELOAD", preloadShim()},
                   {"QUORBEL_FAIL_PREAD", std::to_string(call)},
                   {"QUORBEL_SHRINK_TO", std::to_string(length)}};
    return options;
}

long preadCount(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir) {
    TempDir logDir;
    RunOptions options;
    options.env = {{"LD_PRELOAD", preloadShim()}, {"QUORBEL_PREAD_LOG", logDir.file("log")}};
    // A run that exits with an error still counts; only one without a normal exit is given up.
    if (runProgram(program, args, dir, options).status < 0) return -1;
    const std::string log = slurp(logDir.file("log"));
    // The library logs "0" for a run without preads, so an empty log means that nothing was
    // counted.
    return log.empty() ? -1 : std::stol(log);
}
