#include "profile/QSettingsProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "profile/ProfileIniFormat.h"

namespace {

constexpr const char* PROFILE_ORGANISATION = "Local AppWizard-Generated Applications";
constexpr const char* PROFILE_APPLICATION = "Zentavo";

QString KeyPath(const char* section, const char* key)
{
    return QString::fromUtf8(section != nullptr ? section : "") + QLatin1Char('/')
        + QString::fromUtf8(key != nullptr ? key : "");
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

// Why the file at `path` cannot be read as the profile, or an empty text
// when it can or is not there yet. Looked at before QSettings opens it:
// QSettings would wait for ever on a FIFO and read a file of any size
// whole.
QString ReadProblemReason(const QString& path, const CQSettingsProfile::ReadProbe& probe)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString();  // not made yet: the first start makes it
    if (info.isDir())
        return QStringLiteral("it is a folder");
    if (!info.isFile())
        return QStringLiteral("it is not a regular file");
    if (info.size() > CQSettingsProfile::MAX_PROFILE_BYTES)
        return QStringLiteral("it is larger than %1 MiB, far more than any profile")
            .arg(CQSettingsProfile::MAX_PROFILE_BYTES >> 20);
    if (probe)
        return probe(path);
    QFile file(path);
    char first = 0;
    if (!file.open(QIODevice::ReadOnly) || file.read(&first, 1) < 0)
        return file.errorString();
    return QString();
}

std::mutex g_ProbeMutex;
CQSettingsProfile::ReadProbe g_ReadProbe;

} // namespace

CQSettingsProfile::CQSettingsProfile()
{
#ifdef _WIN32
    // The registry: no file to look at first.
    m_Settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QString::fromUtf8(PROFILE_ORGANISATION),
                                             QString::fromUtf8(PROFILE_APPLICATION));
#else
    // A file in the program's own INI format where QSettings keeps the
    // organisation's application (~/.config/<organisation>/Zentavo.conf),
    // opened by its path: opened by the names, QSettings would read the
    // organisation's and the system's files beside it too, before any of
    // them could be looked at.
    Open(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
         + QString::fromUtf8(PROFILE_ORGANISATION) + QLatin1Char('/') + QString::fromUtf8(PROFILE_APPLICATION)
         + QStringLiteral(".conf"));
#endif
}

CQSettingsProfile::CQSettingsProfile(const QString& iniPath)
{
    Open(iniPath);
}

void CQSettingsProfile::SetReadProbe(ReadProbe probe)
{
    const std::lock_guard<std::mutex> lock(g_ProbeMutex);
    g_ReadProbe = std::move(probe);
}

void CQSettingsProfile::Open(const QString& path)
{
    ReadProbe probe;
    {
        const std::lock_guard<std::mutex> lock(g_ProbeMutex);
        probe = g_ReadProbe;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString reason = ReadProblemReason(absolute, probe);
    if (!reason.isEmpty()) {
        m_ReadProblem = Problem{absolute, reason, true};
        Report(*m_ReadProblem);
        return;
    }
    m_Settings = std::make_unique<QSettings>(path, ProfileIniFormat());
    // The format's reader fails only when memory runs out.
    if (m_Settings->status() == QSettings::FormatError) {
        m_Settings.reset();
        m_ReadProblem = Problem{absolute, QStringLiteral("there is not enough memory to read it"), true};
        Report(*m_ReadProblem);
    }
}

QString CQSettingsProfile::FileName() const
{
    return m_Settings ? m_Settings->fileName() : m_ReadProblem->path;
}

QVariant CQSettingsProfile::Value(const QString& key) const
{
    return m_Settings ? m_Settings->value(key) : m_Held.value(key);
}

void CQSettingsProfile::SetValue(const QString& key, const QVariant& value)
{
    if (m_Settings)
        m_Settings->setValue(key, value);
    else
        m_Held.insert(key, value);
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
    const QVariant value = Value(KeyPath(section, key));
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
        SetValue(path, value);
    return Commit();
}

std::string CQSettingsProfile::GetProfileString(const char* section, const char* key, const char* defaultValue)
{
    const QVariant value = Value(KeyPath(section, key));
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
        SetValue(path, text);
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
    const QVariant stored = Value(path);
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
    if (!m_Settings)
        return false;  // told already, as the read problem
    // QSettings keeps the values set in order and writes them all at once.
    m_Settings->sync();
    if (m_Settings->status() == QSettings::NoError)
        return true;
    if (!m_FirstProblem)
        Report(Problem{m_Settings->fileName(), WriteProblemReason(m_Settings->fileName()), false});
    return false;
}
