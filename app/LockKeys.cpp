/*
 * Chooses the lock key reader for the running platform, unless a factory has been installed, which
 * then decides alone.
 */
#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// A static inside the function is built on first use, so the factory is ready even for a caller
// that runs during static initialisation.
LockKeyReaderFactory& Factory()
{
    static LockKeyReaderFactory factory;
    return factory;
}

#ifdef Q_OS_WIN
class CWindowsLockKeyReader : public ILockKeyReader {
public:
    bool Read(LockKeyState* state) override
    {
        // The low bit of a key's state is its toggle.
        state->bCaps = (GetKeyState(VK_CAPITAL) & 1) != 0;
        state->bNum = (GetKeyState(VK_NUMLOCK) & 1) != 0;
        state->bScroll = (GetKeyState(VK_SCROLL) & 1) != 0;
        return true;
    }
};
#endif

} // namespace

// A null from an installed factory is returned as it is, without falling back to the platform's
// reader. The frame asks once, while creating its status bar, so a factory must be set before
// then.
std::unique_ptr<ILockKeyReader> CreateLockKeyReader()
{
    if (Factory())
        return Factory()();
#ifdef Q_OS_WIN
    return std::make_unique<CWindowsLockKeyReader>();
#else
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return CreateX11LockKeyReader();
    return nullptr;
#endif
}

LockKeyReaderFactory SetLockKeyReaderFactory(LockKeyReaderFactory factory)
{
    LockKeyReaderFactory previous = std::move(Factory());
    Factory() = std::move(factory);
    return previous;
}
