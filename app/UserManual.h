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
// Followed by the start page's path, when no program could show it.
inline constexpr const char* HELP_NOT_OPENED = "No program could show the user manual:\n";

// The start page under `directory`: Help/index.htm when it exists, else
// Help/index.html, else an empty text.
QString FindUserManual(const QString& directory);

// Looks the manual up under the current directory and opens it, or tells
// the user it is missing. When the desktop reports that it could not show
// the page, the user is told so, with the page's path; the command itself
// returns at once.
void OpenUserManual();

// What opens a page; QDesktopServices::openUrl unless replaced. Tests put a
// recorder here; its false counts as a page that could not be shown. An
// empty function restores the desktop's opener. Returns the previous one.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);
