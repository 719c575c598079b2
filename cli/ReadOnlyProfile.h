// A profile the command-line renderer can load its settings from without
// ever changing it: reads go to the wrapped profile, writes are dropped.
//
// The settings load writes every value straight back, which the desktop
// program wants at its start; a render from the command line must leave
// the user's profile exactly as it found it.
#pragma once

#include <string>

#include "fractal/Profile.h"

class CReadOnlyProfile : public IProfile {
public:
    // With no profile to read, every key is missing and reads as its default.
    explicit CReadOnlyProfile(IProfile* source) : m_pSource(source) {}

    int GetProfileInt(const char* section, const char* key, int defaultValue) override;
    std::string GetProfileString(const char* section, const char* key, const char* defaultValue) override;
    // Nothing is stored, so both report that the write did not happen.
    bool WriteProfileInt(const char* section, const char* key, int value) override;
    bool WriteProfileString(const char* section, const char* key, const char* value) override;

private:
    IProfile* m_pSource;
};
