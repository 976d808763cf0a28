/*
 * Reads real paths of the running system through TextBuffer::ofFile and checks the text it holds,
 * or the message of the std::runtime_error it throws.
 */
#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using kvarnol::maps::TextBuffer;

TEST(TextBuffer, ReadsAFileWhoseSizeTheSystemDoesNotGiveToItsEnd) {
    // Files of /proc have no size; status fits in a page, smaps takes more.
    for (const char* path : {"/proc/self/status", "/proc/self/smaps"}) {
        const TextBuffer text = TextBuffer::ofFile(path);
        ASSERT_GT(text.size(), 0u) << path;
        EXPECT_EQ(text.view().back(), '\n') << path;
        // A zero byte here would be unused buffer space counted as text.
        EXPECT_EQ(text.view().find('\0'), std::string_view::npos) << path;
    }
    EXPECT_GT(TextBuffer::ofFile("/proc/self/smaps").size(), 4096u);
    EXPECT_EQ(TextBuffer::ofFile("/proc/self/status").view().rfind("Name:", 0), 0u);
}

TEST(TextBuffer, TellsWhyAFileCannotBeRead) {
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/definition.xdf", "No such file or directory"},
        {"/tmp", "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        try {
            TextBuffer::ofFile(path);
            // Reached only when ofFile returned; without it a path that could be read would pass
            // unnoticed.
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), reason) << path;
        }
    }
}
