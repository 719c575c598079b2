#include "profile/QSettingsProfile.h"

#include <QStringList>

namespace {

constexpr const char* PROFILE_ORGANISATION = "Local AppWizard-Generated Applications";
constexpr const char* PROFILE_APPLICATION = "Zentavo";

QString KeyPath(const char* section, const char* key)
{
    return QString::fromUtf8(section != nullptr ? section : "") + QLatin1Char('/')
        + QString::fromUtf8(key != nullptr ? key : "");
}

} // namespace

CQSettingsProfile::CQSettingsProfile()
    : m_Settings(std::make_unique<QSettings>(QString::fromUtf8(PROFILE_ORGANISATION),
                                             QString::fromUtf8(PROFILE_APPLICATION)))
{
}

CQSettingsProfile::CQSettingsProfile(const QString& iniPath)
    : m_Settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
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
    const int result = value.toString().trimmed().toInt(&bOk);
    return bOk ? result : defaultValue;
}

bool CQSettingsProfile::WriteProfileInt(const char* section, const char* key, int value)
{
    m_Settings->setValue(KeyPath(section, key), value);
    m_Settings->sync();
    return m_Settings->status() == QSettings::NoError;
}

std::string CQSettingsProfile::GetProfileString(const char* section, const char* key, const char* defaultValue)
{
    const QVariant value = m_Settings->value(KeyPath(section, key));
    if (!value.isValid())
        return defaultValue != nullptr ? std::string(defaultValue) : std::string();
    // A hand-written INI value with unquoted commas comes back as a list;
    // put it together again rather than lose the text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

bool CQSettingsProfile::WriteProfileString(const char* section, const char* key, const char* value)
{
    m_Settings->setValue(KeyPath(section, key), QString::fromUtf8(value != nullptr ? value : ""));
    m_Settings->sync();
    return m_Settings->status() == QSettings::NoError;
}
