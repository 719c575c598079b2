// Reading back what the save layer's tests wrote.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the entries in `dir`, temporary files included.
inline std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Sat Mar 01 09:05:07 2003, a Saturday.
inline std::tm SampleTime()
{
    std::tm t{};
    t.tm_year = 103;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    t.tm_wday = 6;
    return t;
}

#include "picture/SavePicture.h"

// `width` x `height` top-down words 0x00RRGGBB, `stride` words apart (0:
// width), as a picture held in memory that is saved whole.
inline HeldPicture Held(const uint32_t* words, int width, int height, std::size_t stride = 0)
{
    HeldPicture picture;
    picture.pixels = words;
    picture.width = width;
    picture.height = height;
    picture.stride = stride;
    picture.areaWidth = width;
    picture.areaHeight = height;
    return picture;
}

// Saves the picture as the window saves it under a name the user chose:
// true when the file is there.
inline bool SaveChosen(const std::string& path, const HeldPicture& picture, int bits, const BitmapReport& report = {},
                       PictureFormat format = PictureFormat::Bitmap, const std::vector<PngText>& texts = {})
{
    SavePlan plan = PlanChosenSave(path, format);
    plan.texts = texts;
    return SaveHeldPicture(plan, picture, bits, report) == path;
}
