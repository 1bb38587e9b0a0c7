#pragma once

#include <string>

// Editor tests share one process-wide toolkit and keep their preferences and data in the test home
// (common/TestHome.h). `resourceFolder` is where images and fonts come from ("": the test home,
// which holds none).
void addEditorTestEnvironment(const std::string& resourceFolder = "");
// A test main: the environment, then every test.
int runEditorTests(int argc, char** argv, const std::string& resourceFolder = "");
