/*
 * Runs the kvarnol-id program as a child process and gives back its exit status and both output
 * streams. The child writes to two files in a TempFolder, and the parent reads them once it has
 * waited for the child to end. Files instead of pipes mean that no amount of output can block the
 * child while the parent waits.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kvarnol-id-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and the path is
    // taken from it only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    // The unnamed stream closes at the end of this statement, so the bytes are written out before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
}

namespace {

std::string contentsOf(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

// In the child: run the tool with its output streams going to files.
[[noreturn]] void execKvarnolId(const std::vector<std::string>& arguments,
                                const fs::path& workingFolder, const fs::path& outFile,
                                const fs::path& errFile) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
        ::chdir(workingFolder.c_str()) != 0)
        ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(KVARNOL_ID_PATH)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(KVARNOL_ID_PATH, argv.data());
    ::_exit(127);
}

} // namespace

ToolRun runKvarnolId(const std::vector<std::string>& arguments, const fs::path& workingFolder) {
    const TempFolder captures;
    const fs::path outFile = captures.path() / "stdout";
    const fs::path errFile = captures.path() / "stderr";
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0)
        execKvarnolId(arguments, workingFolder, outFile, errFile);

    int status = 0;
    // A child killed by a signal throws here; a failed setup or execv shows as exit status 127.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        throw std::runtime_error("kvarnol-id did not exit normally");
    return {WEXITSTATUS(status), contentsOf(outFile), contentsOf(errFile)};
}
