#include "TempFolder.h"
#include "ToolRunner.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;

namespace {

std::string contentsOf(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

std::wstring wideOf(const std::string& text) {
    if (text.empty())
        return {};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          length);
    return wide;
}

// One argument as the C runtime of the started program splits its command
// line back into arguments: in quotes, a quote after backslashes escaped
// with twice as many.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr)
            ::CloseHandle(handle);
    }
};

HANDLE inheritableFile(const std::wstring& name, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE file = ::CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open a file for the program's output");
    return file;
}

} // namespace

// Windows has no other user to run as: asNobody is left to the tests,
// which are skipped here.
ProgramRun runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    const TempFolder captures;
    const Handle out{
        inheritableFile((captures.path() / "stdout").wstring(), GENERIC_WRITE, CREATE_ALWAYS)};
    const Handle err{
        inheritableFile((captures.path() / "stderr").wstring(), GENERIC_WRITE, CREATE_ALWAYS)};
    const Handle in{inheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING)};

    std::wstring commandLine;
    for (const std::string& argument : argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(wideOf(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.handle;
    startup.hStdOutput = out.handle;
    startup.hStdError = err.handle;
    PROCESS_INFORMATION process{};
    const std::wstring folder = options.workingFolder.wstring();
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         folder.empty() ? nullptr : folder.c_str(), &startup, &process) == 0) {
        ProgramRun notStarted;
        notStarted.finished = true;
        notStarted.exitStatus = 127;
        return notStarted;
    }
    const Handle thread{process.hThread};
    const Handle child{process.hProcess};

    ProgramRun run;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(options.limit);
    run.finished =
        ::WaitForSingleObject(child.handle, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    if (!run.finished) {
        ::TerminateProcess(child.handle, 137);
        ::WaitForSingleObject(child.handle, INFINITE);
    }
    DWORD status = 0;
    if (run.finished && ::GetExitCodeProcess(child.handle, &status) != 0)
        run.exitStatus = static_cast<int>(status);
    run.out = contentsOf(captures.path() / "stdout");
    run.err = contentsOf(captures.path() / "stderr");
    return run;
}
