// Help > User Manual: the manual's start page in the folder "Help" of the
// current directory (not of the executable), shown by the desktop's
// viewer for HTML pages.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

inline constexpr const char* HELP_FOLDER = "Help";
inline constexpr const char* HELP_START_PAGE = "index.htm";
inline constexpr const char* HELP_START_PAGE_ALT = "index.html";
inline constexpr const char* HELP_NOT_FOUND = "Help file was not found!";

// The start page under `directory`: Help/index.htm when it exists, else
// Help/index.html, else an empty text.
QString FindUserManual(const QString& directory);

// Looks the manual up under the current directory and opens it, or tells
// the user it is missing. What the viewer makes of the page is not checked.
void OpenUserManual();

// What opens a page; QDesktopServices::openUrl unless replaced. Tests put a
// recorder here. An empty function restores the desktop's opener. Returns
// the previous one.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);
