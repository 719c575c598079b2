/*
 * Builds the progress lines from a text and a share in whole percent, the share worked out in
 * double so that multiplying by 100 cannot overflow.
 */
#include "render/ProgressText.h"

int RowsPercent(long long rowsDone, long long rows)
{
    if (rows <= 0 || rowsDone <= 0)
        return 0;
    // The cast drops the fraction: 2 of 3 rows give 66. All 3 give 100, which is held at 99.
    const long long percent = static_cast<long long>(100.0 * static_cast<double>(rowsDone) / static_cast<double>(rows));
    return static_cast<int>(percent > 99 ? 99 : percent);
}

std::string RowsProgressText(const char* text, long long rowsDone, long long rows)
{
    std::string line = text;
    line += ": ";
    line += std::to_string(RowsPercent(rowsDone, rows));
    line += '%';
    return line;
}

std::string StageProgressText(const char* text, RenderStage stage, long long done, long long total)
{
    std::string line = text;
    line += ": ";
    line += stage == RenderStage::Reference ? "reference orbit" : "approximation table";
    if (total > 0) {
        // The ends are settled before the division, so a count past the total shows 100 and a
        // negative one 0.
        const long long percent =
            done <= 0 ? 0 : done >= total ? 100 : static_cast<long long>(100.0 * static_cast<double>(done) / static_cast<double>(total));
        // Step by step: g++ 12 warns falsely about the operator+ chain.
        line += ' ';
        line += std::to_string(percent);
        line += '%';
    }
    return line;
}
