// The per-user profile as the core sees it: integers and texts under a
// section and a key. The desktop program backs it with QSettings; tests use
// an in-memory one. Every write reaches the store at once.
#pragma once

#include <string>

class IProfile {
public:
    virtual ~IProfile() = default;
    virtual int GetProfileInt(const char* section, const char* key, int defaultValue) = 0;
    virtual bool WriteProfileInt(const char* section, const char* key, int value) = 0;
    virtual std::string GetProfileString(const char* section, const char* key, const char* defaultValue) = 0;
    virtual bool WriteProfileString(const char* section, const char* key, const char* value) = 0;
};

// The profile section every Zentavo setting lives in.
inline constexpr const char* PROFILE_SECTION = "Zentavo";
