/*
 * Stores values in a map keyed by section and key, where the latest store of a name sets its kind.
 * Reads go through Find and fall back to the default when the name is missing or holds the other
 * kind. The two writes check the reject flag first, then store through SetInt or SetString, then
 * log the result.
 */
#include "tests/support/MemoryProfile.h"

namespace {

// Building a std::string from a null pointer is undefined, so null becomes empty text here; a null
// section or key therefore names the same entry as "".
std::string TextOf(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

CMemoryProfile::Name CMemoryProfile::MakeName(const char* section, const char* key)
{
    return Name(TextOf(section), TextOf(key));
}

int CMemoryProfile::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    const Value* value = Find(section, key);
    return value != nullptr && value->bInt ? value->nValue : defaultValue;
}

std::string CMemoryProfile::GetProfileString(const char* section, const char* key, const char* defaultValue)
{
    const Value* value = Find(section, key);
    return value != nullptr && !value->bInt ? value->strValue : TextOf(defaultValue);
}

bool CMemoryProfile::WriteProfileInt(const char* section, const char* key, int value)
{
    if (m_bRejectWrites)
        return false;
    SetInt(section, key, value);
    // The log takes a copy of the entry just stored, so a later write to the same key leaves this
    // record as it was.
    m_Writes.push_back({TextOf(section), TextOf(key), m_Values[MakeName(section, key)]});
    return true;
}

bool CMemoryProfile::WriteProfileString(const char* section, const char* key, const char* value)
{
    if (m_bRejectWrites)
        return false;
    SetString(section, key, value);
    m_Writes.push_back({TextOf(section), TextOf(key), m_Values[MakeName(section, key)]});
    return true;
}

void CMemoryProfile::SetInt(const char* section, const char* key, int value)
{
    Value& stored = m_Values[MakeName(section, key)];
    stored.bInt = true;
    stored.nValue = value;
    stored.strValue.clear();
}

void CMemoryProfile::SetString(const char* section, const char* key, const char* value)
{
    Value& stored = m_Values[MakeName(section, key)];
    stored.bInt = false;
    stored.nValue = 0;
    stored.strValue = TextOf(value);
}

const CMemoryProfile::Value* CMemoryProfile::Find(const char* section, const char* key) const
{
    const auto it = m_Values.find(MakeName(section, key));
    // Points into the map: it stays valid while other keys are added, and shows later changes to
    // this key.
    return it != m_Values.end() ? &it->second : nullptr;
}
