#include "profile/QSettingsProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#include "profile/ProfileIniFormat.h"

namespace {

constexpr const char* PROFILE_ORGANISATION = "Local AppWizard-Generated Applications";
constexpr const char* PROFILE_APPLICATION = "Zentavo";

QString KeyPath(const char* section, const char* key)
{
    return QString::fromUtf8(section != nullptr ? section : "") + QLatin1Char('/')
        + QString::fromUtf8(key != nullptr ? key : "");
}

// The registry keeps every text as it was given; elsewhere the profile is a
// file in the program's own INI format, at the place QSettings' native
// format uses (~/.config/<organisation>/Zentavo.conf).
QSettings::Format UserProfileFormat()
{
#ifdef _WIN32
    return QSettings::NativeFormat;
#else
    return ProfileIniFormat();
#endif
}

// Why the file at `path` cannot be stored: what the system says when its
// folder is made and a file is begun there, as QSettings does.
QString WriteProblemReason(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("it is a folder");
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(info.absolutePath()).toStdString(), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    probe.cancelWriting();
    return QStringLiteral("it could not be written");
}

} // namespace

CQSettingsProfile::CQSettingsProfile()
    : m_Settings(std::make_unique<QSettings>(UserProfileFormat(), QSettings::UserScope,
                                             QString::fromUtf8(PROFILE_ORGANISATION),
                                             QString::fromUtf8(PROFILE_APPLICATION)))
{
    CheckReadable();
}

CQSettingsProfile::CQSettingsProfile(const QString& iniPath)
    : m_Settings(std::make_unique<QSettings>(iniPath, ProfileIniFormat()))
{
    CheckReadable();
}

void CQSettingsProfile::CheckReadable()
{
#ifdef _WIN32
    if (m_Settings->format() == QSettings::NativeFormat)
        return;  // the registry
#endif
    const QString path = m_Settings->fileName();
    const QFileInfo info(path);
    if (!info.exists())
        return;  // not made yet: the first start makes it
    QString reason;
    if (info.isDir()) {
        reason = QStringLiteral("it is a folder");
    } else if (!info.isFile()) {
        reason = QStringLiteral("it is not a regular file");
    } else {
        QFile file(path);
        char first = 0;
        if (!file.open(QIODevice::ReadOnly) || file.read(&first, 1) < 0)
            reason = file.errorString();
    }
    if (reason.isEmpty())
        return;
    KeepProfileFileUnwritten(path);
    m_ReadProblem = Problem{path, reason, true};
    Report(*m_ReadProblem);
}

void CQSettingsProfile::SetProblemHandler(ProblemHandler handler)
{
    m_ProblemHandler = std::move(handler);
    if (m_FirstProblem && !m_bTold && m_ProblemHandler) {
        m_bTold = true;
        m_ProblemHandler(*m_FirstProblem);
    }
}

void CQSettingsProfile::Report(const Problem& problem)
{
    if (m_FirstProblem)
        return;
    m_FirstProblem = problem;
    if (m_ProblemHandler) {
        m_bTold = true;
        m_ProblemHandler(problem);
    }
}

CQSettingsProfile::~CQSettingsProfile() = default;

int CQSettingsProfile::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    const QVariant value = m_Settings->value(KeyPath(section, key));
    if (!value.isValid())
        return defaultValue;
    // An INI file holds every value as text; one that is no whole number
    // (hand-edited, or a text the program stored) reads as the default, as a
    // value of the wrong type does in the registry.
    bool bOk = false;
    const int result = ProfileValueText(value).trimmed().toInt(&bOk);
    return bOk ? result : defaultValue;
}

bool CQSettingsProfile::WriteProfileInt(const char* section, const char* key, int value)
{
    const QString path = KeyPath(section, key);
    if (!HeldInBatch(path, QString::number(value)))
        m_Settings->setValue(path, value);
    return Commit();
}

std::string CQSettingsProfile::GetProfileString(const char* section, const char* key, const char* defaultValue)
{
    const QVariant value = m_Settings->value(KeyPath(section, key));
    if (!value.isValid())
        return defaultValue != nullptr ? std::string(defaultValue) : std::string();
    return ProfileBytesFromText(ProfileValueText(value));
}

bool CQSettingsProfile::WriteProfileString(const char* section, const char* key, const char* value)
{
    // Bytes that are not UTF-8 travel as lone surrogates and reach the file
    // as the same bytes.
    const QString path = KeyPath(section, key);
    const QString text = ProfileTextFromBytes(value != nullptr ? value : "");
    if (!HeldInBatch(path, text))
        m_Settings->setValue(path, text);
    return Commit();
}

bool CQSettingsProfile::HeldInBatch(const QString& path, const QString& text) const
{
    // The start-up load writes every key back; where the file already holds
    // that very text, setting it would only make QSettings rewrite the whole
    // file (seconds for a big hand-edited one) to the same bytes. Outside a
    // batch each write goes to the file, whatever it holds.
    if (m_nBatchDepth == 0)
        return false;
    const QVariant stored = m_Settings->value(path);
    // Within one process QSettings shares what it was given, so a number
    // set earlier reads back as an int rather than as the file's text.
    const int type = stored.typeId();
    return (type == QMetaType::QString || type == QMetaType::Int) && stored.toString() == text;
}

void CQSettingsProfile::BeginBatch()
{
    ++m_nBatchDepth;
}

bool CQSettingsProfile::EndBatch()
{
    if (m_nBatchDepth > 0)
        --m_nBatchDepth;
    return Commit();
}

bool CQSettingsProfile::Commit()
{
    if (m_nBatchDepth > 0)
        return true;
    // QSettings keeps the values set in order and writes them all at once.
    m_Settings->sync();
    if (m_Settings->status() == QSettings::NoError)
        return true;
    if (!m_FirstProblem)
        Report(Problem{m_Settings->fileName(), WriteProblemReason(m_Settings->fileName()), false});
    return false;
}
