// The include rules of the source tree: one folder is one layer, and a file
// may include only its own folder and the folders below it. Read from the
// sources' include lines, so that a wrong-way include fails the build's
// tests, not a reviewer's eye.
#pragma once

#include <string>
#include <vector>

struct LayeringViolation {
    std::string file;     // relative to the tree's root, e.g. "render/Renderer.cpp"
    int line = 0;
    std::string include;  // the text between the quotes or brackets
    std::string why;

    std::string Message() const;
};

// The folders a file of `folder` may include, itself included; empty for a
// folder the rules do not know. Test folders ("tests/render") may include
// what their folder may, plus the shared test support.
std::vector<std::string> AllowedFolders(const std::string& folder);

// True for the folders that must stay free of Qt.
bool IsCoreFolder(const std::string& folder);

// Checks every .h and .cpp file under the known folders of the tree at
// `root`; a file of an unknown folder is not looked at.
std::vector<LayeringViolation> CheckLayering(const std::string& root);
