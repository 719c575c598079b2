// The per-user profile on QSettings: organisation "Local AppWizard-Generated
// Applications", application "Zentavo" (an INI file under the user's config
// folder on Linux, the registry on Windows).
#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "fractal/Profile.h"

class CQSettingsProfile : public IProfile {
public:
    // Why the profile cannot be used: where it is and what the system said.
    struct Problem {
        QString path;
        QString reason;
        bool bReading = false;  // there but unreadable; otherwise it cannot be saved
    };
    using ProblemHandler = std::function<void(const Problem&)>;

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

    // Where the profile is: its file, or the registry key's name.
    QString FileName() const;

    // Set when the profile was found but could not be read. Its file is then
    // never handed to QSettings, which would read it and whose writes would
    // replace what it holds: the values set last only as long as this object.
    const std::optional<Problem>& ReadProblem() const { return m_ReadProblem; }
    // Told about the first problem of this profile's life, the one that shows
    // on opening or the first write that fails; at once if it is known
    // already. Later problems are not told again.
    void SetProblemHandler(ProblemHandler handler);

    // A file above this size is no profile (one holds eleven short keys, a
    // few hundred bytes) and is not read: a file of this size full of keys
    // takes most of a second and some 50 MB to read, and the time and the
    // memory grow with the size.
    static constexpr qint64 MAX_PROFILE_BYTES = qint64(1) << 20;

    // How the file is tried before QSettings reads it: the reason it cannot
    // be read, or an empty text. Tests put one in place that fails a file
    // that could be written, as no file permission can for root; an empty
    // probe is the real one.
    using ReadProbe = std::function<QString(const QString& path)>;
    static void SetReadProbe(ReadProbe probe);

private:
    void Open(const QString& path);
    QVariant Value(const QString& key) const;
    void SetValue(const QString& key, const QVariant& value);
    // Stores what was set unless a batch holds it.
    bool Commit();
    // Inside a batch, whether the profile holds exactly this text already.
    bool HeldInBatch(const QString& key, const QString& text) const;
    void Report(const Problem& problem);

    // Empty for a profile that could not be read: m_Held keeps its values.
    std::unique_ptr<QSettings> m_Settings;
    QHash<QString, QVariant> m_Held;
    int m_nBatchDepth = 0;
    std::optional<Problem> m_ReadProblem;
    std::optional<Problem> m_FirstProblem;
    bool m_bTold = false;
    ProblemHandler m_ProblemHandler;
};
