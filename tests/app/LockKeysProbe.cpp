// Run by the lock-key test on an X server of its own: prints the locks as
// the program's X11 reader sees them, then turns Caps Lock and Num Lock on
// and off one after the other, as another program (or the keyboard) would,
// printing them after each step. One line each: caps, num, scroll as 0/1.
#include <QGuiApplication>

#include <cstdio>

#include "app/LockKeys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

bool Print(ILockKeyReader& reader)
{
    LockKeyState state;
    if (!reader.Read(&state)) {
        std::puts("unread");
        return false;
    }
    std::printf("%d%d%d\n", state.bCaps, state.bNum, state.bScroll);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const std::unique_ptr<ILockKeyReader> reader = CreateLockKeyReader();
    if (!reader) {
        std::puts("no reader");
        return 2;
    }
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    if (!Print(*reader))
        return 3;
    const unsigned int masks[] = {LockMask, XkbKeysymToModifiers(display, XK_Num_Lock)};
    for (unsigned int mask : masks) {
        for (unsigned int value : {mask, 0U}) {
            XkbLockModifiers(display, XkbUseCoreKbd, mask, value);
            XSync(display, False);
            if (!Print(*reader))
                return 3;
        }
    }
    return 0;
}
