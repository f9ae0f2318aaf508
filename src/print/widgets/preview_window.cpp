/*
 * Shows one form as a rendered page picture and lets the user move through its pages and sheets,
 * shift the data against the blank, and print or save it. Every navigation command changes
 * request_ and then calls redraw, which renders the page, sets longPage_ and refreshes the
 * counters and the enabled commands through updateButtons. Offset and margin edits are written
 * straight into the editable catalogue's adjustments and only flag offsetsChanged_ or
 * marginsChanged_. formClose saves those adjustments once, whether the window ends through done or
 * through its destructor. printCmd takes its range, offsets and dates from PrintDialog unless
 * withoutPreview_ is set, then sends the job to the printer or to picture files.
 */
#include "print/widgets/preview_window.h"
#include "platform/help_anchors.h"
#include "platform/widgets/desktop.h"

#include "catalogue/catalogue.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/numbers.h"
#include "engine/engine_context.h"
#include "print/page_image.h"
#include "print/page_output.h"
#include "print/page_renderer.h"
#include "print/print_adjustments.h"
#include "print/print_job.h"
#include "print/print_texts.h"
#include "print/widgets/print_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace formia {

namespace {

// One arrow-key press moves the page this many pixels; the mouse wheel moves half of it.
constexpr int kScrollStep = 20; // pixels of one scroll step

// Shows the wait cursor for one scope; the destructor restores it even when the scope is left
// early.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// `form` gives the page, sheet and sheet count to start from; request_ keeps a copy that the
// commands change from then on.
PreviewWindow::PreviewWindow(EngineContext &context, const PageRequest &form, const PreviewSetup &setup,
                             QWidget *parent)
    : QDialog(parent), context_(context), request_(form), setup_(setup), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("TPrev_f"));
    const Catalogue &cat = context_.cat();
    pageCount_ = formPageCount(cat, form.formN, form.appendix, form.lineKey);
    // A form is treated as having sheets when the request already holds several, or when the
    // catalogue says the form has them.
    hasSheets_ = request_.sheetCount > 1 || formHasSheets(cat, form.formN, form.appendix, form.lineKey);
    // An empty filing date is filled with today's date, so the print dialog and setFilingDate
    // always get a date.
    if (request_.filingDate.isEmpty())
        request_.filingDate = formatDate(currentDate());
    // The preview always opens over the blank image, whatever mode the request carried.
    request_.blankMode = true;
    // A form marked for the high-quality preview is rendered at 300 dpi from the start; redraw can
    // also switch to 300 later, but nothing switches back to 96.
    dpi_ = useHqPreview(cat, form.formN, form.version, form.appendix, form.lineKey) ? 300 : 96;
    request_.hq = dpi_ > 96;
    printer_.setPageSize(QPageSize(QPageSize::A4));
    // dop is true for a form with a line key; it swaps the words for page and sheet in the labels
    // below.
    const bool dop = !form.lineKey.isEmpty();

    // Commands on the first bar, moving through the form on the second.
    auto *commands = new QToolBar(this);
    // `add` captures `bar` by reference, so the commands added after `bar = moves` go to the
    // second tool bar.
    auto *moves = new QToolBar(this);
    QToolBar *bar = commands;
    auto add = [this, &bar](const char *name, const QString &text, const QKeySequence &key, auto fn) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // Window context lets the key work while focus is anywhere in the preview window, not
            // only on the tool bar.
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // Hidden commands still answer their keys.
    auto hidden = [this, &add](const char *name, const QKeySequence &key, auto fn) {
        // An action with no text, hidden and added to the window, stays out of the tool bar while
        // its shortcut still fires.
        QAction *a = add(name, QString(), key, fn);
        a->setVisible(false);
        addAction(a);
        return a;
    };
    add("PrintCmd", QStringLiteral("Печатать..."), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printCmd(); });
    add("PrinterCmd", QStringLiteral("Принтер..."), {}, [this] { printerSetupCmd(); });
    add("SavePdfCmd", QStringLiteral("Сохранить в PDF"), {}, [this] { savePdfCmd(); });
    bar->addSeparator();
    // Ctrl+C toggles the blank mode here, not copying; the check mark is brought back in line with
    // request_.blankMode by updateButtons.
    QAction *blank = add("CopyCmd", QStringLiteral("Бланк"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copyCmd(); });
    blank->setCheckable(true);
    blank->setChecked(true);
    QAction *offsets = add("OffsetsCmd",
                           QStringLiteral("Настройка смещения данных\r\nотносительно изображения бланка")
                               .replace(QStringLiteral("\r\n"), QStringLiteral(" ")),
                           {}, [this] { showOffsetButtons(); });
    // Checking this command only shows or hides the offset buttons (showOffsetButtons); it changes
    // nothing in the request.
    offsets->setCheckable(true);
    bar->addSeparator();
    add("LocalHelpCmd", QStringLiteral("Справка"), QKeySequence(Qt::Key_F1), [this] {
        // The help fragment depends on the blank mode at the moment F1 is pressed.
        openHelp(context_.cat().fullPath(QString()), help::fragment(request_.blankMode ? help::PrintBW : help::Print));
    });
    add("CloseCmd", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape), [this] { close(); });
    bar = moves;
    // Additional forms call their pages sheets and their sheets pages.
    const QString prevPage = dop ? QStringLiteral("Предыдущий лист") : QStringLiteral("Предыдущая страница");
    const QString nextPage = dop ? QStringLiteral("Следующий лист") : QStringLiteral("Следующая страница");
    const QString prevSheet = dop ? QStringLiteral("Предыдущая страница") : QStringLiteral("Предыдущий лист");
    const QString nextSheet = dop ? QStringLiteral("Следующая страница") : QStringLiteral("Следующий лист");
    // The long name moves into the tooltip and the button shows only the arrow sign.
    auto arrow = [](QAction *a, const char *text) {
        a->setToolTip(a->text());
        a->setText(QString::fromUtf8(text));
    };
    arrow(add("PrevPageCmd", prevPage, QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { prevPageCmd(); }), "◀");
    pageCounter_ = new QLabel(this);
    pageCounter_->setObjectName(QStringLiteral("st_PageN"));
    pageCounter_->setFrameShape(QFrame::Panel);
    pageCounter_->setFrameShadow(QFrame::Sunken);
    bar->addWidget(pageCounter_);
    arrow(add("NextPageCmd", nextPage, QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { nextPageCmd(); }), "▶");
    bar->addSeparator();
    arrow(add("PrevListCmd", prevSheet, QKeySequence(Qt::Key_PageUp), [this] { previousSheetCmd(); }), "«");
    sheetCounter_ = new QLabel(this);
    sheetCounter_->setObjectName(QStringLiteral("st_ListN"));
    sheetCounter_->setFrameShape(QFrame::Panel);
    sheetCounter_->setFrameShadow(QFrame::Sunken);
    sheetCounter_->setCursor(Qt::PointingHandCursor);
    // A click on the sheet counter is caught in eventFilter and opens the go-to-sheet prompt.
    sheetCounter_->installEventFilter(this);
    sheetCounterAction_ = bar->addWidget(sheetCounter_);
    // The sheet counter is hidden for a form without sheets; its commands stay on the bar and are
    // enabled through longPage_ or the sheet count.
    sheetCounterAction_->setVisible(hasSheets_);
    arrow(add("NextListCmd", nextSheet, QKeySequence(Qt::Key_PageDown), [this] { nextSheetCmd(); }), "»");
    // The resolution of the page picture is said here, never drawn on the page.
    bar->addSeparator();
    resolution_ = new QLabel(this);
    resolution_->setObjectName(QStringLiteral("st_Resolution"));
    bar->addWidget(resolution_);
    // Shift+PageUp and Shift+PageDown jump ten sheets; setSheet clamps the result to the first or
    // last sheet.
    hidden("PrevList10", QKeySequence(Qt::SHIFT | Qt::Key_PageUp), [this] { previousSheetCmd(10); });
    hidden("NextList10", QKeySequence(Qt::SHIFT | Qt::Key_PageDown), [this] { nextSheetCmd(10); });
    bar->addSeparator();
    offsetButtons_ = new QWidget(this);
    auto *ob = new QHBoxLayout(offsetButtons_);
    ob->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *name;
        const char *text;
        int dx, dy;
    } shifts[] = {
        {"b_Up", "Выше", 0, -1}, {"b_Down", "Ниже", 0, 1}, {"b_Left", "Левее", -1, 0}, {"b_Right", "Правее", 1, 0}};
    for (const auto &m : shifts) {
        auto *b = new QToolButton(offsetButtons_);
        b->setObjectName(QString::fromLatin1(m.name));
        b->setText(QString::fromUtf8(m.text));
        b->setToolTip(QStringLiteral("Shift: 5 мм, Ctrl: 0,1 мм"));
        // The modifiers are read when the button is clicked, so Shift or Ctrl held at that moment
        // choose the step in shiftData.
        connect(b, &QToolButton::clicked, this,
                [this, m] { shiftData(m.dx, m.dy, QApplication::keyboardModifiers()); });
        ob->addWidget(b);
    }
    offsetButtonsAction_ = bar->addWidget(offsetButtons_);
    // The arrow, Home and End keys scroll the page; these actions read area_ only when triggered,
    // after it has been created below.
    hidden("UpCmd", QKeySequence(Qt::Key_Up), [this] { scrollBy(0, -1); });
    hidden("DownCmd", QKeySequence(Qt::Key_Down), [this] { scrollBy(0, 1); });
    hidden("LeftCmd", QKeySequence(Qt::Key_Left), [this] { scrollBy(-1, 0); });
    hidden("RightCmd", QKeySequence(Qt::Key_Right), [this] { scrollBy(1, 0); });
    hidden("PageHomeCmd", QKeySequence(Qt::Key_Home), [this] { area_->verticalScrollBar()->setValue(0); });
    hidden("PageEndCmd", QKeySequence(Qt::Key_End),
           [this] { area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum()); });

    area_ = new QScrollArea(this);
    area_->setAlignment(Qt::AlignCenter);
    area_->setBackgroundRole(QPalette::Dark);
    // With no focus of its own the scroll area does not take the arrow keys, which reach the
    // hidden window shortcuts instead.
    area_->setFocusPolicy(Qt::NoFocus);
    area_->verticalScrollBar()->setSingleStep(kScrollStep);
    area_->horizontalScrollBar()->setSingleStep(kScrollStep);
    page_ = new QLabel;
    page_->setObjectName(QStringLiteral("i_Page"));
    // The filter on both the picture and the viewport gives dragging, double-click and the wheel
    // over the whole visible area.
    page_->installEventFilter(this);
    area_->setWidget(page_);
    area_->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commands);
    layout->addWidget(moves);
    layout->addWidget(area_);
    resize(960, 860);
    // On a screen 800 pixels wide or less the 960 by 860 window would not fit, so it is maximized.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->geometry().width() <= 800)
        setWindowState(Qt::WindowMaximized);
    // OffsetsCmd starts unchecked, so this hides the offset buttons until the user asks for them.
    showOffsetButtons();
    redraw();
}

PreviewWindow::~PreviewWindow()
{
    formClose();
}

QAction *PreviewWindow::action(const char *name) const
{
    return findChild<QAction *>(QString::fromLatin1(name));
}

// Renders the current page of request_ and refreshes everything that depends on it; each command
// that changes the request calls it.
void PreviewWindow::redraw()
{
    // A blank scanned wider than 2000 pixels is shown at 300 dpi from then on.
    if (!hq() && request_.blankMode) {
        bool exists = false;
        const QString path = findPageImageFile(
            context_.cat(), {request_.formN, request_.version, request_.appendix, request_.lineKey, request_.page},
            &exists);
        // The check runs only while at 96 dpi over the blank; after a switch hq() is true and the
        // file is not read again.
        if (exists && QImageReader(path).size().width() > 2000) {
            dpi_ = 300;
            request_.hq = true;
        }
    }
    RenderOptions o;
    o.dpi = dpi_;
    o.settings = setup_.settings;
    QString problem;
    // A render problem does not stop the preview; its text becomes the picture's tooltip.
    const QImage image = renderPage(context_, request_, o, &problem);
    // A 300-dpi page is shown at one third.
    const QImage shown = hq() ? image.scaled(image.size() / 3, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
    resolution_->setText(QStringLiteral(" %1 dpi ").arg(dpi_));
    page_->setPixmap(QPixmap::fromImage(shown));
    page_->resize(shown.size());
    page_->setToolTip(problem);
    // One sheet whose picture is taller than the paper scrolls instead of switching sheets.
    const bool landscape = image.width() > image.height();
    // The paper height is 210 mm for a wider-than-tall picture and 297 mm otherwise, turned into
    // pixels at the current dpi with 2 pixels of slack. Only a request with at most one sheet can
    // be long; with several sheets the sheet commands keep switching sheets.
    longPage_ = request_.sheetCount <= 1 && image.height() > devicePixel(landscape ? 210 : 297, dpi_) + 2;
    updateButtons();
}

// Brings the title, both counters and the enabled commands in line with request_; redraw calls it
// after every render.
void PreviewWindow::updateButtons()
{
    setWindowTitle(previewCaption(request_.formN, request_.appendix, request_.lineKey));
    const bool dop = !request_.lineKey.isEmpty();
    // For a dop form the page number is shown through pageLetter, both for the current page and
    // for the count.
    const QString page = dop ? pageLetter(request_.page) : QString::number(request_.page);
    const QString pages = dop ? pageLetter(pageCount_) : QString::number(pageCount_);
    // A sheet count of zero or less is shown as 1, matching the clamping in setSheet.
    const QString sheetCount = QString::number(std::max(1, request_.sheetCount));
    pageCounter_->setText((dop ? QStringLiteral("Лист: ") : QStringLiteral("Страница: ")) + page +
                          QStringLiteral(" из ") + pages);
    sheetCounter_->setText((dop ? QStringLiteral("Страница: ") : QStringLiteral("Лист: ")) +
                           QString::number(request_.sheet) + QStringLiteral(" из ") + sheetCount);
    action("PrevPageCmd")->setEnabled(request_.page > 1);
    action("NextPageCmd")->setEnabled(request_.page < pageCount_);
    // On a long page the sheet commands stay enabled because they scroll instead of switching
    // sheets.
    action("PrevListCmd")->setEnabled(request_.sheet > 1 || longPage_);
    action("NextListCmd")->setEnabled(request_.sheet < request_.sheetCount || longPage_);
    action("CopyCmd")->setChecked(request_.blankMode);
    showOffsetButtons();
}

void PreviewWindow::showOffsetButtons()
{
    // The offset buttons appear only over the blank and only while OffsetsCmd is checked, so
    // leaving blank mode hides them.
    offsetButtonsAction_->setVisible(request_.blankMode && action("OffsetsCmd")->isChecked());
}

void PreviewWindow::nextPageCmd()
{
    // At the last page nothing happens and nothing is redrawn; the command is also disabled there
    // by updateButtons.
    if (request_.page < pageCount_) {
        ++request_.page;
        redraw();
    }
}

void PreviewWindow::prevPageCmd()
{
    if (request_.page > 1) {
        --request_.page;
        redraw();
    }
}

// Goes to a sheet within 1 and the sheet count; with a count of 0 the range is still 1 to 1. The
// same sheet causes no redraw.
void PreviewWindow::setSheet(int sheet)
{
    // For example, with 12 sheets, sheet 9 plus a step of 10 gives 19, which becomes 12.
    sheet = std::clamp(sheet, 1, std::max(request_.sheetCount, 1));
    if (sheet != request_.sheet) {
        request_.sheet = sheet;
        redraw();
    }
}

// On a long page the command scrolls 10 steps down (200 pixels) instead of changing the sheet.
void PreviewWindow::nextSheetCmd(int step)
{
    if (longPage_)
        return scrollBy(0, 10);
    setSheet(request_.sheet + step);
}

void PreviewWindow::previousSheetCmd(int step)
{
    if (longPage_)
        return scrollBy(0, -10);
    setSheet(request_.sheet - step);
}

// Asks for a sheet number with the current sheet filled in; cancelling or typing something that is
// not a number leaves the sheet as it is.
void PreviewWindow::goToSheetAsked()
{
    const QString count = QString::number(std::max(1, request_.sheetCount));
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Переход к странице (листу)"),
                                               QStringLiteral("Номер страницы (1-") + count + QStringLiteral("):"),
                                               QLineEdit::Normal, QString::number(request_.sheet), &ok);
    if (!ok)
        return;
    bool number = false;
    const int sheet = text.trimmed().toInt(&number);
    // A number out of range is accepted and clamped by setSheet, so 0 shows sheet 1.
    if (number)
        setSheet(sheet);
}

// At 300 dpi the command only redraws and the check mark is put back by updateButtons.
void PreviewWindow::copyCmd()
{
    // The 300-dpi preview exists only over the blank.
    if (!hq())
        request_.blankMode = !request_.blankMode;
    redraw();
}

// Moves the data of the current page against the blank by dx, dy steps; a form without adjustments
// in the catalogue is left as it is.
void PreviewWindow::shiftData(int dx, int dy, Qt::KeyboardModifiers modifiers)
{
    FormAdjustments a =
        adjustmentsOf(context_.editableCatalogue(), request_.formN, request_.appendix, request_.lineKey);
    if (!a.found())
        return;
    // The step size comes from the Shift and Ctrl modifiers alone; other keys are ignored.
    const double step = offsetStep(modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
    if (dx != 0)
        *a.copyDX = shiftPageOffset(*a.copyDX, request_.page, dx * step);
    if (dy != 0)
        *a.copyDY = shiftPageOffset(*a.copyDY, request_.page, dy * step);
    offsetsChanged_ = true;
    redraw();
}

void PreviewWindow::scrollBy(int dx, int dy)
{
    area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() + dx * kScrollStep);
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() + dy * kScrollStep);
}

// Handles the sheet counter's click and the mouse over the page picture and viewport; every other
// event goes on to QDialog.
bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sheetCounter_ && event->type() == QEvent::MouseButtonRelease) {
        goToSheetAsked();
        return true;
    }
    // area_ is checked because the sheet counter's filter is installed in the constructor before
    // the scroll area exists.
    if (!area_ || (watched != page_ && watched != area_->viewport()))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton) {
            dragFrom_ = m->globalPosition().toPoint();
            page_->setCursor(Qt::ClosedHandCursor);
        }
        // false lets the press go on to the widget; only the start point and the cursor change.
        return false;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->buttons() & Qt::LeftButton) {
            // Dragging moves the page with the mouse.
            const QPoint now = m->globalPosition().toPoint(), d = now - dragFrom_;
            dragFrom_ = now;
            area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() - d.x());
            area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() - d.y());
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: page_->unsetCursor(); return false;
    case QEvent::MouseButtonDblClick: {
        auto *m = static_cast<QMouseEvent *>(event);
        // A double-click goes to the next page, with Shift to the previous one; past the last page
        // it wraps to page 1.
        int page = request_.page + ((m->modifiers() & Qt::ShiftModifier) ? -1 : 1);
        if (page > pageCount_)
            page = 1;
        // Shift at page 1 gives page 0, which does not wrap, so nothing happens; a one-page form
        // wraps back to itself and is not redrawn.
        if (page >= 1 && page != request_.page) {
            request_.page = page;
            redraw();
        }
        return true;
    }
    case QEvent::Wheel: {
        auto *w = static_cast<QWheelEvent *>(event);
        const int delta = w->angleDelta().y();
        if (delta == 0)
            return false;
        if (w->modifiers() & Qt::ControlModifier)
            delta > 0 ? prevPageCmd() : nextPageCmd();
        else if (w->modifiers() & Qt::ShiftModifier)
            delta > 0 ? previousSheetCmd() : nextSheetCmd();
        else
            area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() -
                                                 (delta > 0 ? 1 : -1) * kScrollStep / 2);
        // Every nonzero wheel event is taken here, so the scroll area never scrolls by itself on
        // the wheel.
        return true;
    }
    default: return QDialog::eventFilter(watched, event);
    }
}

// Lets the user set up printer_, printing to a file included; true only when the dialog was
// accepted, after which the page is redrawn.
bool PreviewWindow::printerSetupCmd()
{
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("Принтер"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    redraw();
    return true;
}

bool PreviewWindow::printerReady()
{
    // A printer is ready when its output goes to a file or when the system lists at least one
    // printer.
    if (!printer_.outputFileName().isEmpty() || !QPrinterInfo::availablePrinters().isEmpty())
        return true;
    showError(QStringLiteral("Не удалось инициализировать принтер.\r\nВозможно в системе нет утановленных принтеров."),
              QStringLiteral("Печать невозможна"));
    return false;
}

// Prints a range of the form with or without the print dialog; false when the dialog is cancelled,
// no printer is ready, or the print folder is refused.
bool PreviewWindow::printCmd()
{
    Catalogue &cat = context_.editableCatalogue();
    PrintSettings &s = setup_.settings;
    const bool landscape = pageLandscape(cat, request_);
    // dx and dy refer into setup_.settings, so assigning them below changes the settings the
    // preview renders with.
    double &dx = landscape ? s.landscapeDX : s.portraitDX;
    double &dy = landscape ? s.landscapeDY : s.portraitDY;
    FormAdjustments adj = adjustmentsOf(cat, request_.formN, request_.appendix, request_.lineKey);

    PrintDialogResult chosen;
    // The default range is the whole form; without several sheets only the current sheet is taken.
    chosen.range = wholeFormRange(cat, request_);
    if (!hasSheets_ || request_.sheetCount <= 1)
        chosen.range.firstSheet = chosen.range.lastSheet = request_.sheet;
    chosen.printDate = s.printDate;
    chosen.filingDate = request_.filingDate;
    if (!withoutPreview_) {
        PrintDialogInput in;
        in.formN = request_.formN;
        in.appendix = request_.appendix;
        in.lineKey = request_.lineKey;
        in.page = request_.page;
        in.pageCount = pageCount_;
        in.sheet = request_.sheet;
        in.sheetCount = std::max(1, request_.sheetCount);
        in.hasSheets = hasSheets_;
        in.blankMode = request_.blankMode;
        in.dx = dx;
        in.dy = dy;
        in.printDate = s.printDate;
        in.filingDate = request_.filingDate;
        if (adj.found()) {
            in.marginsLeft = pageMargins(*adj.blankDX, pageCount_);
            in.marginsTop = pageMargins(*adj.blankDY, pageCount_);
        }
        PrintDialog dialog(in, this);
        // runDialog, when set, answers the dialog in place of the modal exec.
        const int answer = runDialog ? runDialog(dialog) : dialog.exec();
        if (answer != QDialog::Accepted) {
            // A cancelled dialog leaves the settings, margins and filing date unchanged; the page
            // is still redrawn.
            redraw();
            return false;
        }
        // What the dialog changed is kept only once the user confirmed it.
        chosen = dialog.result();
        // The margins are written back only when the grid was edited and the form has adjustments;
        // marginsChanged_ makes formClose save them.
        if (chosen.marginsChanged && adj.found()) {
            *adj.blankDX = pageMarginsList(chosen.marginsLeft);
            *adj.blankDY = pageMarginsList(chosen.marginsTop);
            marginsChanged_ = true;
        }
        // settingsChanged is called only when the offsets or the print-date switch really changed.
        if (dx != chosen.dx || dy != chosen.dy || s.printDate != chosen.printDate) {
            dx = chosen.dx;
            dy = chosen.dy;
            s.printDate = chosen.printDate;
            if (settingsChanged)
                settingsChanged(s);
        }
        request_.filingDate = chosen.filingDate;
    }

    PrintJobSettings job;
    job.settings = s;
    // The job takes the chosen print date even when the dialog was skipped, where it equals the
    // current setting.
    job.settings.printDate = chosen.printDate;
    job.previewDpi = dpi_;
    job.border = copyDBorder(cat.root());
    job.useNonPrintable = setup_.useNonPrintable;
    // The printer check applies only to paper output; printing to files needs no printer.
    if (!chosen.toFile && !printerReady())
        return false;
    // The filing date is stored and the form reported as printed before any output is made, so a
    // failed job still leaves both done.
    setFilingDate(context_, request_.formN, request_.filingDate);
    if (printed)
        printed();
    // The page and sheet shown before the job are restored afterward, and the preview is redrawn
    // on them.
    const int keepPage = request_.page, keepSheet = request_.sheet;
    if (chosen.toFile) {
        // With no print folder set, the pictures go to a Formia/Print folder inside the user's
        // documents.
        const QString folder =
            setup_.printFolder.isEmpty()
                ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Formia/Print")
                : setup_.printFolder;
        bool confirmed = false;
        if (!printFolderReady(folder, &confirmed))
            return false;
        QStringList files;
        {
            WaitCursor wait;
            files = printRangeToFiles(context_, request_, chosen.range, job, folder);
        }
        // The folder is opened even when no file was written; the message about saved pictures
        // only follows when some file was.
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        if (!files.isEmpty())
            tellPicturesSaved(folder);
    } else {
        WaitCursor wait;
        printer_.setDocName(printJobTitle(request_.formN, request_.appendix, request_.lineKey, setup_.english));
        printer_.setFullPage(false);
        // A failed job ends without a message: the window stays usable.
        PaperJob paper(printer_);
        if (paper.print(context_, request_, chosen.range, job))
            paper.finish();
    }
    request_.page = keepPage;
    request_.sheet = keepSheet;
    redraw();
    return true;
}

// Saves every page of the form into one PDF; an empty `path` asks the user for one, and cancelling
// that returns false.
bool PreviewWindow::savePdfCmd(const QString &given)
{
    QString path = given;
    if (path.isEmpty()) {
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The suggested name pads the form to three digits and the appendix to two: form 7,
        // appendix 1 gives 007.01.pdf.
        const QString suggested = QDir(docs).filePath(QStringLiteral("%1.%2.pdf")
                                                          .arg(request_.formN, 3, 10, QLatin1Char('0'))
                                                          .arg(request_.appendix, 2, 10, QLatin1Char('0')));
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return false;
    }
    RenderOptions o;
    // The PDF is always rendered at 300 dpi, whatever the preview's resolution.
    o.dpi = 300;
    o.settings = setup_.settings;
    QString error;
    WaitCursor wait;
    if (!writePagesPdf(context_, formPageRequests(context_.cat(), request_), o, path, &error)) {
        showError(error);
        return false;
    }
    return true;
}

// Saves the changed offsets or margins once; closed_ keeps done and the destructor from saving
// them twice.
void PreviewWindow::formClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (adjustmentsChanged())
        saveAdjustments(context_.editableCatalogue(), request_.formN, request_.version, request_.lineKey);
}

// Closing through accept, reject or Escape saves the adjustments before the dialog ends.
void PreviewWindow::done(int r)
{
    formClose();
    QDialog::done(r);
}

} // namespace formia
