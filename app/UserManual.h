// Help > User Manual: the manual's start page in the folder "Help" of the
// current directory (not of the executable), shown by the desktop's
// viewer for HTML pages. Help > Installed Manual: the manual installed
// with the program, found from the executable's folder.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

inline constexpr const char* HELP_FOLDER = "Help";
inline constexpr const char* HELP_START_PAGE = "index.htm";
inline constexpr const char* HELP_START_PAGE_ALT = "index.html";
inline constexpr const char* HELP_NOT_FOUND = "Help file was not found!";
// Followed by the start page's path, when no program could show it.
inline constexpr const char* HELP_NOT_OPENED = "No program could show the user manual:\n";

// Followed by the folders looked in, one a line, when no installed manual
// was found.
inline constexpr const char* INSTALLED_HELP_NOT_FOUND = "The installed user manual was not found. It was looked for in:";

// The start page under `directory`: Help/index.htm when it exists, else
// Help/index.html, else an empty text.
QString FindUserManual(const QString& directory);

// Looks the manual up under the current directory and opens it, or tells
// the user it is missing. When the desktop reports that it could not show
// the page, the user is told so, with the page's path; the command itself
// returns at once.
void OpenUserManual();

// The installed manual's start page for a program whose executable lies in
// `programFolder`: in Help/ of the program's data folder beside the install
// prefix's bin folder (<prefix>/share/zentavo), and for a program of the
// build tree, in Help/ of the source tree it was built from. An empty text
// when there is none; *lookedIn receives the Help folders looked in.
QString FindInstalledManual(const QString& programFolder, QStringList* lookedIn = nullptr);

// Looks the installed manual up and opens it as OpenUserManual does, or
// tells the user where it was looked for.
void OpenInstalledManual();

// The folder taken as the executable's, QCoreApplication's unless replaced;
// an empty text restores it. Returns the previous one.
QString SetProgramFolder(const QString& folder);

// What opens a page; QDesktopServices::openUrl unless replaced. Tests put a
// recorder here; its false counts as a page that could not be shown. An
// empty function restores the desktop's opener. Returns the previous one.
using UrlOpener = std::function<bool(const QUrl& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);
