/*
 * Answers reads from a wrapped profile, or with the caller's default when there is none, and turns
 * writes away before they reach it.
 */
#include "cli/ReadOnlyProfile.h"

int CReadOnlyProfile::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    return m_pSource != nullptr ? m_pSource->GetProfileInt(section, key, defaultValue) : defaultValue;
}

std::string CReadOnlyProfile::GetProfileString(const char* section, const char* key, const char* defaultValue)
{
    if (m_pSource != nullptr)
        return m_pSource->GetProfileString(section, key, defaultValue);
    // A std::string must not be built from a null pointer, hence the check.
    return defaultValue != nullptr ? std::string(defaultValue) : std::string();
}

bool CReadOnlyProfile::WriteProfileInt(const char*, const char*, int)
{
    return false;
}

bool CReadOnlyProfile::WriteProfileString(const char*, const char*, const char*)
{
    return false;
}
