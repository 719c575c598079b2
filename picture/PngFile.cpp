/*
 * Runs a PNG save as a chain: read the source's properties, extract its rows, encode them in
 * memory, write the file. Each step starts only when the one before succeeded, so the file layer
 * is not reached until the whole image is encoded.
 */
#include "picture/PngFile.h"

#include <memory>

#include "picture/BitmapFile.h"

#include "ZentavoVersion.h"

std::string SoftwareText()
{
    return ZENTAVO_NAME " " ZENTAVO_VERSION;
}

std::vector<PngText> PictureTexts(const std::string& settingsLines)
{
    return {PngText{PNG_KEY_SOFTWARE, SoftwareText()}, PngText{PNG_KEY_SETTINGS, settingsLines}};
}

bool SavePngFile(const std::string& path, IBitmapSource& source, const std::vector<PngText>& texts,
                 const BitmapReport& report, ExistingFile existing)
{
    BitmapInfoBlock info;
    if (!BuildBitmapInfo(source, &info, report))
        return false;
    std::unique_ptr<uint8_t[]> rows;
    if (!ExtractBitmapRows(path, info, source, &rows, report))
        return false;
    std::vector<uint8_t> bytes;
    std::string reason;
    const bool encoded = EncodePng(info, rows.get(), texts, &bytes, &reason);
    // The rows are no longer needed; the file's bytes may be as large.
    rows.reset();
    if (!encoded) {
        // EncodePng only returns a reason, so the report is made here, where the path is known.
        if (report)
            report(BitmapFailure{STEP_ENCODEPNG, path, reason, 0});
        return false;
    }
    return WriteWholeFile(path, {FileBytes{bytes.data(), bytes.size()}}, report, existing);
}
