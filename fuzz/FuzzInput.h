// Reads a fuzzer's input as a stream of small values: numbers from the
// front, the text from what is left. Past the end every read gives zeros,
// so any input, the empty one too, is a case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class CFuzzInput {
public:
    CFuzzInput(const uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}

    uint8_t Byte()
    {
        return m_Pos < m_Size ? m_Data[m_Pos++] : 0;
    }

    // A value from lo to hi, both included.
    int Range(int lo, int hi)
    {
        const unsigned span = static_cast<unsigned>(hi - lo) + 1u;
        const unsigned word = static_cast<unsigned>(Byte()) | static_cast<unsigned>(Byte()) << 8;
        return lo + static_cast<int>(word % span);
    }

    // Any 64-bit pattern: NaNs, infinities and subnormals included.
    double RawDouble()
    {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= static_cast<uint64_t>(Byte()) << (8 * k);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The rest of the input as a text; it ends at the first zero byte, as
    // a C string does.
    std::string Rest()
    {
        std::string text(reinterpret_cast<const char*>(m_Data + m_Pos), m_Size - m_Pos);
        m_Pos = m_Size;
        return text.substr(0, text.find('\0'));
    }

private:
    const uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Pos = 0;
};

// A broken promise aborts, so that the fuzzer keeps the input that did it.
#define FUZZ_CHECK(condition)                                                                       \
    do {                                                                                            \
        if (!(condition))                                                                           \
            FuzzFailed(__FILE__, __LINE__, #condition);                                             \
    } while (0)

[[noreturn]] void FuzzFailed(const char* file, int line, const char* condition);
