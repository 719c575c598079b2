// The named temporary files a process has open, for its signal handler to
// remove: fixed memory and lock-free atomics only, which is all a handler
// may touch. Char is the platform's character of a path (char on POSIX,
// wchar_t on Windows).
#pragma once

#include <atomic>
#include <cstddef>

template <typename Char>
class CPendingPaths {
public:
    static constexpr int SLOTS = 64;
    static constexpr std::size_t LENGTH = 4096;  // characters, the final 0 included

    // Keeps `path` (`length` characters) for the handler; a path too long
    // or a table full is left out: the next save into its folder removes
    // what a killed process leaves.
    void Arm(const Char* path, std::size_t length)
    {
        if (length >= LENGTH)
            return;
        for (Slot& slot : m_Slots) {
            int expected = FREE;
            if (slot.state.compare_exchange_strong(expected, BUSY)) {
                for (std::size_t k = 0; k < length; ++k)
                    slot.path[k] = path[k];
                slot.path[length] = Char(0);
                slot.state.store(ARMED);
                return;
            }
        }
    }

    // The handler no longer removes `path`.
    void Forget(const Char* path, std::size_t length)
    {
        for (Slot& slot : m_Slots) {
            int expected = ARMED;
            if (slot.state.load() == ARMED && Same(slot.path, path, length) &&
                slot.state.compare_exchange_strong(expected, BUSY)) {
                slot.state.store(FREE);
                return;
            }
        }
    }

    // remove(path) for every path kept; safe in a signal handler.
    template <typename Remove>
    void RemoveAll(Remove remove)
    {
        for (Slot& slot : m_Slots)
            if (slot.state.load() == ARMED)
                remove(slot.path);
    }

private:
    enum State : int { FREE, BUSY, ARMED };
    struct Slot {
        std::atomic<int> state{FREE};
        Char path[LENGTH];
    };

    static bool Same(const Char* kept, const Char* path, std::size_t length)
    {
        for (std::size_t k = 0; k < length; ++k)
            if (kept[k] != path[k])
                return false;
        return kept[length] == Char(0);
    }

    Slot m_Slots[SLOTS];
};
