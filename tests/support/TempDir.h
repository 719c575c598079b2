// A folder of its own for one test, removed with everything in it when the
// test ends. Path() is empty when no folder could be made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

class CTempDir {
public:
    CTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentavo-test-XXXXXX").string();
        if (const char* made = ::mkdtemp(pattern.data()))
            m_Path = made;
    }
    ~CTempDir()
    {
        if (m_Path.empty())
            return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // A test may have taken its own write access away.
        fs::permissions(m_Path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_Path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    bool Ok() const { return !m_Path.empty(); }
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
