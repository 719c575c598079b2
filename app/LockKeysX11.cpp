// The X11 reader, apart from the rest: the X headers define names (None,
// KeyPress, Bool ...) that clash with Qt's, so they come last and alone.
#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef ZENTAVO_HAVE_XKB

#include <X11/XKBlib.h>

namespace {

class CX11LockKeyReader : public ILockKeyReader {
public:
    explicit CX11LockKeyReader(Display* display) : m_pDisplay(display)
    {
        // Where the keymap names the indicators, their numbers come from
        // it; the core keyboard's first three LEDs otherwise.
        const char* names[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i) {
            int index = -1;
            const Atom atom = XInternAtom(m_pDisplay, names[i], False);
            if (atom != 0 && XkbGetNamedIndicator(m_pDisplay, atom, &index, nullptr, nullptr, nullptr) && index >= 0
                && index < XkbNumIndicators)
                m_nIndex[i] = index;
        }
    }

    bool Read(LockKeyState* state) override
    {
        unsigned int bits = 0;
        if (XkbGetIndicatorState(m_pDisplay, XkbUseCoreKbd, &bits) != Success)
            return false;
        state->bCaps = (bits >> m_nIndex[0]) & 1U;
        state->bNum = (bits >> m_nIndex[1]) & 1U;
        state->bScroll = (bits >> m_nIndex[2]) & 1U;
        return true;
    }

private:
    Display* m_pDisplay;
    int m_nIndex[3] = {0, 1, 2};
};

} // namespace

std::unique_ptr<ILockKeyReader> CreateX11LockKeyReader()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return nullptr;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbLibraryVersion(&major, &minor) || !XkbQueryExtension(display, nullptr, nullptr, nullptr, &major, &minor))
        return nullptr;
    return std::make_unique<CX11LockKeyReader>(display);
}

#else

std::unique_ptr<ILockKeyReader> CreateX11LockKeyReader()
{
    return nullptr;
}

#endif
