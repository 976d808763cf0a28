#include "TempFolder.h"
#include "ToolRunner.h"

#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

std::string contentsOf(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

[[noreturn]] void execInChild(const std::vector<std::string>& argv, const RunOptions& options,
                              const fs::path& outFile, const fs::path& errFile) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0 || ::dup2(in, STDIN_FILENO) < 0)
        ::_exit(127);
    if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
        ::_exit(127);
    if (options.asNobody && ::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(126);
    std::vector<char*> pointers;
    for (const std::string& argument : argv)
        pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
}

} // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    const TempFolder captures;
    // The program may run as nobody: let it write its output.
    fs::permissions(captures.path(), fs::perms::all);
    const fs::path outFile = captures.path() / "stdout";
    const fs::path errFile = captures.path() / "stderr";

    // nobody may not be able to reach the build folder (a checkout in a
    // private temporary folder): it runs a copy of the program from here.
    std::vector<std::string> arguments = argv;
    if (options.asNobody) {
        const fs::path copy = captures.path() / fs::path(argv.front()).filename();
        fs::copy_file(argv.front(), copy);
        fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        arguments.front() = copy.string();
    }

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        execInChild(arguments, options, outFile, errFile);

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            run.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (run.finished && WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    else if (run.finished && WIFSIGNALED(status))
        run.exitStatus = 128 + WTERMSIG(status);
    run.out = contentsOf(outFile);
    run.err = contentsOf(errFile);
    return run;
}
