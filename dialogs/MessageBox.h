// AfxMessageBox: a short fixed text in a modal box with an OK button, a
// warning icon and the title "Zentavo".
//
// Tests cannot click a box that blocks in its own loop, so a hook can take
// the box's place: while one is installed it receives the text and no box
// is shown.
#pragma once

#include <QString>

#include <functional>

void AfxMessageBox(const QString& text);

using MessageBoxHook = std::function<void(const QString& text)>;
// Installs `hook` (an empty function removes it) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
