#pragma once
// Where dialogs and tool windows were last closed, and how large they were: kept between runs in
// a small settings file once the main window names it, only for the run before that (tests).
#include <QString>

class QRect;
class QWidget;

namespace formia {

// The file of the places ("Data/Places.ini" of the user's settings folder); empty: memory only.
void setWindowPlacesFile(const QString &path);

// Puts the window where it was last closed; false when nothing is known of it. The key is the
// window's objectName unless given.
bool restoreWindowPlace(QWidget *window, const QString &key = {});
// Remembers where the window is now.
void rememberWindowPlace(const QWidget *window, const QString &key = {});

// Moves the window, and shrinks it when it must, so that it lies wholly inside `area` (in its
// parent's coordinates, or the screen's for a top-level window; its frame counted).
void fitInto(QWidget *window, const QRect &area);
// A top-level window inside the available area of its screen (without the panels of the desktop).
void fitIntoScreen(QWidget *window);

// A dialog wide enough for its whole caption (the title bar would cut it to "Выбор … года").
void keepCaptionWhole(QWidget *dialog);

// A size kept between runs under `key` (the height of a docked panel); `fallback` when none.
int rememberedSize(const QString &key, int fallback);
void rememberSize(const QString &key, int size);

} // namespace formia
