// The settings load on a big hand-edited profile (a file full of junk keys,
// 44 MB as in the report of a start that took a minute): as zentavo-render
// reads it, and as the window reads it and writes every key back. The two
// should take about the same time, the window's one rewrite on top.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "fractal/FractalSettings.h"
#include "profile/QSettingsProfile.h"

namespace {

// Reads through, drops every write: what zentavo-render does with the profile.
class ReadOnly : public IProfile {
public:
    explicit ReadOnly(IProfile& source) : m_Source(source) {}
    int GetProfileInt(const char* section, const char* key, int defaultValue) override
    {
        return m_Source.GetProfileInt(section, key, defaultValue);
    }
    std::string GetProfileString(const char* section, const char* key, const char* defaultValue) override
    {
        return m_Source.GetProfileString(section, key, defaultValue);
    }
    bool WriteProfileInt(const char*, const char*, int) override { return false; }
    bool WriteProfileString(const char*, const char*, const char*) override { return false; }

private:
    IProfile& m_Source;
};

QByteArray JunkProfile(qsizetype bytes)
{
    QByteArray ini = "[Zentavo]\nType=1\nSize=1.5\nFunction=z = z * z + c\n";
    for (int k = 0; ini.size() < bytes; ++k)
        ini += "Junk" + QByteArray::number(k) + "=a hand-edited value, with a comma " + QByteArray::number(k * 7) + "\n";
    return ini;
}

// A fresh copy of the file under a name of its own for every run, so that no
// run finds what QSettings kept of an earlier one.
QString FreshCopy(const QTemporaryDir& dir, const QByteArray& ini, int run)
{
    const QString path = dir.filePath(QStringLiteral("profile-%1.conf").arg(run));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(ini);
    return path;
}

// The junk profile as the first start leaves it: with every setting in it.
QByteArray AfterFirstStart(const QByteArray& junk)
{
    QTemporaryDir dir;
    const QString path = FreshCopy(dir, junk, -1);
    {
        FractalSettings settings;
        CQSettingsProfile profile(path);
        LoadSettings(settings, profile);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void LoadProfile(benchmark::State& state, bool bWriteBack, bool bSecondStart = false)
{
    const QByteArray junk = JunkProfile(state.range(0) << 20);
    const QByteArray ini = bSecondStart ? AfterFirstStart(junk) : junk;
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = FreshCopy(dir, ini, run++);
        state.ResumeTiming();
        FractalSettings settings;
        CQSettingsProfile profile(path);
        if (bWriteBack) {
            LoadSettings(settings, profile);
        } else {
            ReadOnly readOnly(profile);
            LoadSettings(settings, readOnly);
        }
        benchmark::DoNotOptimize(settings.Size);
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * ini.size());
}

// Argument: the profile's size in MB, up to the 16 MiB a profile may have.
void BM_ProfileLoadReadOnly(benchmark::State& state)
{
    LoadProfile(state, false);
}
void BM_ProfileLoadWithWriteBack(benchmark::State& state)
{
    LoadProfile(state, true);
}
// A later start: the file holds every setting as the load writes it.
void BM_ProfileLoadSecondStart(benchmark::State& state)
{
    LoadProfile(state, true, true);
}

BENCHMARK(BM_ProfileLoadReadOnly)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProfileLoadWithWriteBack)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProfileLoadSecondStart)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
