// A parameterised suite without a name generator names its cases after
// the bytes of their parameters ("24-byte object <06-64 ...>"), which
// change from build to build, so that no case can be picked by name. Read
// from the sources, so that a new suite without names fails the tests.
#pragma once

#include <string>
#include <vector>

struct UnnamedSuite {
    std::string file;  // relative to the tree's root
    int line = 0;
};

// The suites instantiated in `text` with fewer than the four arguments
// that include a name generator; comments and string literals are skipped.
std::vector<int> UnnamedSuiteLines(const std::string& text);

// Every such suite in the .cpp and .h files under `root`, build folders
// and the repository's own folder left out.
std::vector<UnnamedSuite> FindUnnamedSuites(const std::string& root);
