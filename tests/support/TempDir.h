// A folder of its own for one test, removed with everything in it when the
// test ends. Path() is empty when no folder could be made.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class CTempDir {
public:
    CTempDir()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec)
            return;
        // create_directory fails on a name that is taken, so a folder made
        // here is this test's alone, as mkdtemp's would be.
        std::random_device seed;
        std::mt19937_64 pick(seed());
        static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = "zentavo-test-";
            for (int i = 0; i < 6; ++i)
                name += LETTERS[pick() % (sizeof LETTERS - 1)];
            const fs::path dir = base / name;
            if (fs::create_directory(dir, ec) && !ec) {
                m_Path = dir.string();
                return;
            }
        }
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
