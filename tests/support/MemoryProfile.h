// An in-memory profile for the core tests. Like the registry behind the
// desktop profile, a value remembers whether it was stored as an integer or
// as a text, and reading it the other way gives the default. Every write
// is also logged in order, so a test can check what was written and when.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fractal/Profile.h"

class CMemoryProfile : public IProfile {
public:
    struct Value {
        bool bInt = false;
        int nValue = 0;
        std::string strValue;
    };

    struct Write {
        std::string strSection;
        std::string strKey;
        Value value;
    };

    int GetProfileInt(const char* section, const char* key, int defaultValue) override;
    bool WriteProfileInt(const char* section, const char* key, int value) override;
    std::string GetProfileString(const char* section, const char* key, const char* defaultValue) override;
    bool WriteProfileString(const char* section, const char* key, const char* value) override;

    // Seeding a profile as if edited by hand: stored, but not logged.
    void SetInt(const char* section, const char* key, int value);
    void SetString(const char* section, const char* key, const char* value);

    // Null when the key is missing.
    const Value* Find(const char* section, const char* key) const;
    size_t KeyCount() const { return m_Values.size(); }

    // While set, every write is refused: nothing stored, nothing logged.
    void SetRejectWrites(bool bReject) { m_bRejectWrites = bReject; }

    std::vector<Write> m_Writes;

private:
    using Name = std::pair<std::string, std::string>;
    static Name MakeName(const char* section, const char* key);

    std::map<Name, Value> m_Values;
    bool m_bRejectWrites = false;
};
