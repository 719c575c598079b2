// The per-user profile as the core sees it: integers and texts under a
// section and a key. The desktop program backs it with QSettings; tests use
// an in-memory one. Every write reaches the store at once, except inside a
// batch: the settings load at start-up writes all its keys in one, and they
// reach the store together, in their order, when the batch ends (one
// rewrite of the file instead of one per key, and none when the file holds
// every text already). The Settings and Saving Mode commands write outside
// any batch, each write at once.
#pragma once

#include <string>

class IProfile {
public:
    virtual ~IProfile() = default;
    virtual int GetProfileInt(const char* section, const char* key, int defaultValue) = 0;
    virtual bool WriteProfileInt(const char* section, const char* key, int value) = 0;
    virtual std::string GetProfileString(const char* section, const char* key, const char* defaultValue) = 0;
    virtual bool WriteProfileString(const char* section, const char* key, const char* value) = 0;

    // Writes between the two may be held and stored at EndBatch, which
    // reports whether they reached the store. A write inside a batch reports
    // only whether it was taken. A profile that stores every write at once
    // needs neither.
    virtual void BeginBatch() {}
    virtual bool EndBatch() { return true; }
};

// A batch for the lifetime of a scope.
class CProfileBatch {
public:
    explicit CProfileBatch(IProfile& profile) : m_Profile(profile) { m_Profile.BeginBatch(); }
    ~CProfileBatch() { m_Profile.EndBatch(); }
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;

private:
    IProfile& m_Profile;
};

// The profile section every Zentavo setting lives in.
inline constexpr const char* PROFILE_SECTION = "Zentavo";
