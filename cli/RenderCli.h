// zentavo-render as a function, so that tests can run it in-process with
// their own profile, streams and clock, as well as through the executable.
#pragma once

#include <QStringList>

#include <functional>
#include <ostream>

class IProfile;

// Exit codes.
inline constexpr int CLI_OK = 0;
inline constexpr int CLI_FAILED = 1;     // the formula, the render or the file failed
inline constexpr int CLI_BAD_USAGE = 2;  // the command line itself is wrong

struct CliEnvironment {
    // The profile the settings are read from; null means the user's own
    // profile through QSettings. It is only ever read.
    IProfile* pProfile = nullptr;
    // Progress of a long render goes to err only when it is a terminal.
    bool bErrIsTerminal = false;
    // Seconds from any fixed point, for the progress; empty: the steady clock.
    std::function<double()> clock;
};

// Runs one command line (`args` starts with the program name). The result
// goes to `out`, errors as one line each to `err`. Returns the exit code.
int RunCli(const QStringList& args, std::ostream& out, std::ostream& err, const CliEnvironment& env = {});
