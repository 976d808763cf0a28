#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Runs a program with its arguments exactly as given (no shell), its output
// caught in files, and kills it when it outlives `limit`.
struct ProgramRun {
    bool finished = false; // false: it was killed for running too long
    int exitStatus = -1;   // 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

struct RunOptions {
    std::chrono::seconds limit{20};
    bool asNobody = false; // drop root's privileges first, so permissions are enforced
    std::filesystem::path workingFolder; // empty: the test's own
};

ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The built kvarnol-id.
std::string kvarnolIdPath();

// The built kvarnol-id with `arguments`.
ProgramRun runKvarnolId(const std::vector<std::string>& arguments, const RunOptions& options = {});
