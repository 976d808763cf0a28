#include "ToolRunner.h"

std::string kvarnolIdPath() {
    return KVARNOL_ID_PATH;
}

ProgramRun runKvarnolId(const std::vector<std::string>& arguments, const RunOptions& options) {
    std::vector<std::string> argv{kvarnolIdPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv, options);
}
