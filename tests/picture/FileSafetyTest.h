// Shared by the tests of the save layer.
#pragma once

#include <set>
#include <string>

// Runs a save of a 512 x 512 picture in a child process, which `prepare`
// (if any) sets up first, and ends it with `signal` once the temporary
// file holds part of the picture. Returns the names in `dir` afterwards,
// or one name in brackets saying what went wrong.
std::set<std::string> NamesAfterKilledSave(const std::string& dir, int signal, void (*prepare)());
