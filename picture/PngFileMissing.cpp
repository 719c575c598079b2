// The PNG encoder of a build without libpng (a core built for another
// system): every PNG save fails with this reason, and bitmaps still work.
#include "picture/PngStream.h"
#include "picture/PosterPngOptions.h"

struct CPngStream::Encoder {
    bool bFileFailed = false;
};

CPngStream::CPngStream(CWholeFile& file, const BitmapReport& report) : m_File(file), m_Report(report) {}

CPngStream::~CPngStream() = default;

bool CPngStream::Fail(const char* step, const char* reason)
{
    if (!m_bFailed && m_Report)
        m_Report(BitmapFailure{step, "", reason, 0});
    m_bFailed = true;
    m_File.Abandon();
    return false;
}

bool CPngStream::Begin(int, int, const std::vector<PngText>&, int)
{
    return Fail(STEP_ENCODEPNG, "this build of Zentavo writes no PNG images (it was built without libpng)");
}

std::unique_ptr<IRowStream> BeginPosterPng(CWholeFile& file, const BitmapReport& report, const PosterPngOptions&, int,
                                           int, const std::vector<PngText>&)
{
    if (report)
        report(BitmapFailure{STEP_ENCODEPNG, "", "this build of Zentavo writes no PNG images (it was built without libpng)", 0});
    file.Abandon();
    return nullptr;
}

bool CPngStream::Send(bool)
{
    return false;
}

uint8_t* CPngStream::Row(int)
{
    return nullptr;
}

bool CPngStream::Finish()
{
    return false;
}
