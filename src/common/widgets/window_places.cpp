/*
 * Keeps window geometries and single sizes in a process-wide hash, optionally mirrored in an INI
 * file. setWindowPlacesFile loads the file's Places group (base64 geometry) and its Sizes group
 * (numbers stored under a "size." prefix) into the hash. The restore and remembered functions read
 * only the hash, while the remember functions write the hash and, when a file is set, that file's
 * single entry. fitInto and fitIntoScreen keep a window inside an area, and keepCaptionWhole
 * widens a dialog until its title fits.
 */
#include "common/widgets/window_places.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>

namespace formia {

namespace {

// Function-local statics: made on first use and shared by every call in the process.
QString &placesFile()
{
    static QString path;
    return path;
}

QHash<QString, QByteArray> &places()
{
    static QHash<QString, QByteArray> known;
    return known;
}

// An empty key means the window's objectName, so an unnamed window given no key gets an empty
// name.
QString keyOf(const QWidget *window, const QString &key)
{
    return key.isEmpty() ? window->objectName() : key;
}

} // namespace

void setWindowPlacesFile(const QString &path)
{
    placesFile() = path;
    // An empty path leaves the hash as it is and turns off writing to a file.
    if (path.isEmpty())
        return;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Places"));
    // Loaded entries replace hash entries of the same key, and keys not in the file stay in the
    // hash.
    for (const QString &key : file.childKeys())
        places().insert(key, QByteArray::fromBase64(file.value(key).toByteArray()));
    file.endGroup();
    file.beginGroup(QStringLiteral("Sizes"));
    for (const QString &key : file.childKeys())
        places().insert(QStringLiteral("size.") + key, file.value(key).toByteArray());
}

bool restoreWindowPlace(QWidget *window, const QString &key)
{
    const QByteArray geometry = places().value(keyOf(window, key));
    // Unknown keys and geometry that restoreGeometry rejects both give false, and the window is
    // left where it was.
    if (geometry.isEmpty() || !window->restoreGeometry(geometry))
        return false;
    // A place kept on a larger screen is pulled back inside this one.
    if (window->isWindow())
        fitIntoScreen(window);
    return true;
}

void fitInto(QWidget *window, const QRect &area)
{
    if (!window || area.isEmpty())
        return;
    // The frame around the client area: known once shown; a caption's height before that.
    QRect frame = window->frameGeometry();
    // A hidden top-level window has no frame yet, so 30 pixels are assumed for a caption above it.
    if (window->isWindow() && !window->isVisible())
        frame.adjust(0, -30, 0, 0);
    // extraW and extraH are the frame's thickness: the frame size minus the client size.
    const int extraW = frame.width() - window->width(), extraH = frame.height() - window->height();
    const int w = std::min(frame.width(), area.width()), h = std::min(frame.height(), area.height());
    // The window shrinks only when the frame is larger than the area. Example: a frame 1000×800 in
    // an area 1280×700 keeps width 1000 and gets a client height of 700 minus extraH, but never
    // less than the minimum height.
    if (w != frame.width() || h != frame.height())
        window->resize(std::max(w - extraW, window->minimumWidth()), std::max(h - extraH, window->minimumHeight()));
    // x stays between the area's left edge and the last position where width w still fits; the max
    // keeps the bounds ordered when w fills the area. Example: area 0 to 1279, w 1000, frame x 500
    // gives x 280.
    const int x = std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() + 1 - w));
    const int y = std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() + 1 - h));
    // The window moves by the frame's shift, which keeps the offset between frame and pos.
    window->move(window->pos() + QPoint(x - frame.x(), y - frame.y()));
}

void keepCaptionWhole(QWidget *dialog)
{
    // The captionKept property marks a dialog already handled, so later calls add nothing more.
    if (!dialog || dialog->windowTitle().isEmpty() || dialog->property("captionKept").toBool())
        return;
    dialog->setProperty("captionKept", true);
    QFont font = QApplication::font();
    font.setBold(true);
    // The caption, the icon and the buttons of the title bar.
    const int needed = QFontMetrics(font).horizontalAdvance(dialog->windowTitle()) + 110;
    // Nothing is needed when both the current width and the minimum width already reach the needed
    // width.
    if (dialog->width() >= needed && dialog->minimumWidth() >= needed)
        return;
    // A message box sizes itself to its layout when shown: the width goes into the layout.
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        // A spacer needed minus 40 pixels wide, placed in a new bottom row spanning every column,
        // holds the layout at least that wide.
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
            grid->addItem(new QSpacerItem(needed - 40, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                          0, 1, std::max(1, grid->columnCount()));
        return;
    }
    // A fixed-size layout sets the size itself, so no minimum width is applied.
    if (dialog->layout() && dialog->layout()->sizeConstraint() == QLayout::SetFixedSize)
        return;
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
}

void fitIntoScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen)
        fitInto(window, screen->availableGeometry());
}

void rememberWindowPlace(const QWidget *window, const QString &key)
{
    const QString name = keyOf(window, key);
    if (name.isEmpty())
        return;
    const QByteArray geometry = window->saveGeometry();
    places().insert(name, geometry);
    if (placesFile().isEmpty())
        return;
    // Read before written: other keys of the file stay as they are.
    QSettings file(placesFile(), QSettings::IniFormat);
    // Only this key is written, as base64 text of the geometry.
    file.setValue(QStringLiteral("Places/") + name, QString::fromLatin1(geometry.toBase64()));
}

int rememberedSize(const QString &key, int fallback)
{
    bool ok = false;
    const int size = places().value(QStringLiteral("size.") + key).toInt(&ok);
    // A missing, unparsable, zero or negative value gives the fallback.
    return ok && size > 0 ? size : fallback;
}

void rememberSize(const QString &key, int size)
{
    const QString name = QStringLiteral("size.") + key;
    places().insert(name, QByteArray::number(size));
    if (placesFile().isEmpty())
        return;
    QSettings file(placesFile(), QSettings::IniFormat);
    file.setValue(QStringLiteral("Sizes/") + key, size);
}

} // namespace formia
