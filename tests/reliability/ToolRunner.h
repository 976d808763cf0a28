#pragma once

#include <chrono>
#include <string>
#include <vector>

// Runs a program with its arguments exactly as given (no shell), its output
// caught in files, and kills it when it outlives `limit`.
struct ProgramRun {
    bool finished = false; // false: it was killed for running too long
    int exitStatus = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::chrono::seconds limit{20};
    bool asNobody = false;     // drop root's privileges first, so permissions are enforced
    std::string workingFolder; // empty: the test's own
};

ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The built kvarnol-id with `arguments`.
ProgramRun runKvarnolId(const std::vector<std::string>& arguments, const RunOptions& options = {});
