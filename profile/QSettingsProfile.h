// The per-user profile on QSettings: organisation "Local AppWizard-Generated
// Applications", application "Zentavo" (an INI file under the user's config
// folder on Linux, the registry on Windows).
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

#include "fractal/Profile.h"

class CQSettingsProfile : public IProfile {
public:
    // The user's own profile.
    CQSettingsProfile();
    // An INI file at `iniPath` instead (tests, and a profile chosen by hand).
    explicit CQSettingsProfile(const QString& iniPath);
    ~CQSettingsProfile() override;

    int GetProfileInt(const char* section, const char* key, int defaultValue) override;
    bool WriteProfileInt(const char* section, const char* key, int value) override;
    std::string GetProfileString(const char* section, const char* key, const char* defaultValue) override;
    bool WriteProfileString(const char* section, const char* key, const char* value) override;
    void BeginBatch() override;
    bool EndBatch() override;

    QSettings& Settings() { return *m_Settings; }

private:
    // Stores what was set unless a batch holds it.
    bool Commit();

    std::unique_ptr<QSettings> m_Settings;
    int m_nBatchDepth = 0;
};
