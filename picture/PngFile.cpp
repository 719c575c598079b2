/*
 * Supplies the text chunks a saved picture carries, and turns down sizes and keywords that no PNG
 * image can have.
 */
#include "picture/PngFile.h"

#include "ZentavoVersion.h"

std::string SoftwareText()
{
    return ZENTAVO_NAME " " ZENTAVO_VERSION;
}

std::vector<PngText> PictureTexts(const std::string& viewText)
{
    return {PngText{PNG_KEY_SOFTWARE, SoftwareText()}, PngText{PNG_KEY_SETTINGS, viewText}};
}

// The first problem found is returned; keywords are checked for length only.
std::string PngProblem(int width, int height, const std::vector<PngText>& texts)
{
    if (width <= 0 || height <= 0)
        return "a PNG image needs at least one pixel";
    for (const PngText& text : texts)
        if (text.key.empty() || text.key.size() > 79)
            return "a PNG text keyword has 1 to 79 characters";
    return {};
}
