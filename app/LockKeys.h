// The state of the Caps, Num and Scroll locks as the platform holds it,
// for the status bar's CAP, NUM and SCRL panes.
#pragma once

#include <functional>
#include <memory>

struct LockKeyState {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;

    bool operator==(const LockKeyState&) const = default;
};

class ILockKeyReader {
public:
    virtual ~ILockKeyReader() = default;
    // The locks as they are now; false when the platform cannot tell.
    virtual bool Read(LockKeyState* state) = 0;
};

// The reader of the platform the program runs on: the keyboard's
// indicators under X11, the key states on Windows. Null on a platform
// that tells nothing (Qt's offscreen platform, for one).
std::unique_ptr<ILockKeyReader> CreateLockKeyReader();

// What CreateLockKeyReader makes; tests put a reader of their own here. An
// empty function restores the platform's. Returns the previous one.
using LockKeyReaderFactory = std::function<std::unique_ptr<ILockKeyReader>()>;
LockKeyReaderFactory SetLockKeyReaderFactory(LockKeyReaderFactory factory);

// The X11 reader, for a display of the xcb platform; null when the display
// has no keyboard extension or the program was built without it.
std::unique_ptr<ILockKeyReader> CreateX11LockKeyReader();
