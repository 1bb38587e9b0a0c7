#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestAudio.h"
#include "ToolRunner.h"
#include "common/TemporaryFolder.h"

// A home folder for one run of the tool, with helpers for files in it.
class ToolTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.path() + "/" + name; }
    ToolResult run(const std::vector<std::string>& arguments, const std::string& input = {}) const {
        return runTool(folder_.path(), arguments, input.empty() ? input : path(input));
    }
    // For cases that used to hang: ended (and failed) after a generous time instead.
    ToolResult runWithin(unsigned seconds, const std::vector<std::string>& arguments) const {
        return runTool(folder_.path(), arguments, {}, seconds);
    }
    const TemporaryFolder& folder() const { return folder_; }

    std::string contents(const std::string& name) const {
        std::ifstream file(path(name), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    TestAudio audioOf(const std::string& name) const {
        TestAudio audio;
        EXPECT_TRUE(readAudio(path(name), audio)) << name;
        return audio;
    }

#ifdef VMC_TEST_COMPONENTS_DIR
    // A fresh copy of the bundle this build made in `below` (what was there before is removed).
    ::testing::AssertionResult copyBuiltComponentTo(const std::string& below) const {
        std::error_code failure;
        std::filesystem::remove_all(path(below), failure);
        std::filesystem::create_directories(path(below), failure);
        std::filesystem::copy(std::string(VMC_TEST_COMPONENTS_DIR) + "/VelmoranMC.component",
                              path(below + "/VelmoranMC.component"), std::filesystem::copy_options::recursive,
                              failure);
        if (failure) return ::testing::AssertionFailure() << failure.message();
        return ::testing::AssertionSuccess();
    }
#endif

    // A failure is one line on standard error, with the exit code of its kind.
    static void expectFailure(const ToolResult& result, int exitCode, const std::string& part) {
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        const std::vector<std::string> lines = linesOf(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("velmoranmc: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(part), std::string::npos) << "'" << part << "' not in: " << lines[0];
    }

    // The rows of `velmoranmc params`, by identifier: {name, steps, default, current, values}.
    static std::map<std::string, std::vector<std::string>> parameterTable(const std::string& out) {
        std::map<std::string, std::vector<std::string>> rows;
        const std::vector<std::string> lines = linesOf(out);
        for (size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> columns;
            std::string column;
            const std::string& line = lines[i];
            for (size_t k = 0; k < line.size(); ++k) {
                const bool gap = line[k] == ' ' && k + 1 < line.size() && line[k + 1] == ' ';
                if (gap || (line[k] == ' ' && column.empty())) {
                    if (!column.empty()) columns.push_back(column);
                    column.clear();
                    continue;
                }
                column.push_back(line[k]);
            }
            if (!column.empty()) columns.push_back(column);
            if (columns.size() == 7)
                rows[columns[1] == "-" ? columns[0] : columns[1]] = {columns[2], columns[3], columns[4],
                                                                     columns[5], columns[6]};
        }
        return rows;
    }

private:
    TemporaryFolder folder_;
};
