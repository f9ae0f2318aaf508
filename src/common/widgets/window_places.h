#pragma once
// Where dialogs and tool windows were last closed, and how large they were: kept between runs in
// a small settings file once the main window names it, only for the run before that (tests).
#include <QString>

class QWidget;

namespace formia {

// The file of the places ("Data/Places.ini" of the user's settings folder); empty: memory only.
void setWindowPlacesFile(const QString &path);

// Puts the window where it was last closed; false when nothing is known of it. The key is the
// window's objectName unless given.
bool restoreWindowPlace(QWidget *window, const QString &key = {});
// Remembers where the window is now.
void rememberWindowPlace(const QWidget *window, const QString &key = {});

} // namespace formia
