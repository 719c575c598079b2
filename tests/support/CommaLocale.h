// Switches the whole C locale (numeric part included) to a comma-decimal
// locale for one test, as Qt does from the environment, and back at the end.
// The same German locale has another name on each system: glibc's
// "de_DE.UTF-8" (Debian's locales-all), Windows' "German_Germany.1252".
#pragma once

#include <clocale>
#include <string>

class CCommaLocale {
public:
    CCommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_Old = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                m_Ok = true;
                break;
            }
        }
    }
    ~CCommaLocale() { Restore(); }
    CCommaLocale(const CCommaLocale&) = delete;
    CCommaLocale& operator=(const CCommaLocale&) = delete;

    bool Ok() const { return m_Ok; }
    // Back to the locale that was set before, ahead of the end of the test.
    void Restore() { std::setlocale(LC_ALL, m_Old.c_str()); }

private:
    std::string m_Old;
    bool m_Ok = false;
};
