#pragma once
// The preview window PreviewWindow "Предварительный просмотр": one form page by page and sheet by
// sheet as it will be printed; the data offsets of the blank, the print dialog and the print job
// (printer or GIF files), and "Сохранить в PDF".
#include "print/page_layout.h"

#include <QDialog>
#include <QPrinter>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace formia {

class EngineContext;
class PrintDialog;

// What the preview reads from the program's settings.
struct PreviewSetup {
    PrintSettings settings;
    QString printFolder;          // "print to file" pictures go here
    bool useNonPrintable = false; // data on pre-printed paper shift by the printer's unprintable margin
    bool english = false;         // the forms are shown in the second language
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // `form` names the form with its starting page and sheet and its sheet count.
    // The form is read from the values of `context` (the open project).
    PreviewWindow(EngineContext &context, const PageRequest &form, const PreviewSetup &setup = {},
                  QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // MarkThisFormAsPrinted: called once a print job starts.
    std::function<void()> printed;
    // The print dialog changed the general offsets or the print-date switch (confirmed).
    std::function<void(const PrintSettings &)> settingsChanged;
    // Runs the print dialog; by default it is shown modally. Tests answer it here.
    std::function<int(PrintDialog &)> runDialog;

    const PageRequest &request() const { return request_; }
    const PrintSettings &settings() const { return setup_.settings; }
    bool blankMode() const { return request_.blankMode; }
    bool hq() const { return dpi_ > 96; }
    bool longPage() const { return longPage_; }
    int pageCount() const { return pageCount_; }
    QPrinter &printer() { return printer_; }
    QAction *action(const char *name) const;
    // The picture on the screen.
    QLabel *pageView() const { return page_; }
    QScrollArea *scrollArea() const { return area_; }
    bool adjustmentsChanged() const { return offsetsChanged_ || marginsChanged_; }

    // Print-all: the dialog is not shown and the job covers the whole form.
    void setPrintWithoutPreview(bool on) { withoutPreview_ = on; }

    void nextPageCmd();
    void prevPageCmd();
    void nextSheetCmd(int step = 1);
    void previousSheetCmd(int step = 1);
    void setSheet(int sheet);
    // A click on the sheet counter: asks for the sheet to show.
    void goToSheetAsked();
    void copyCmd(); // "Бланк": over the blank image, or over the coloured form area
    // The data-offset buttons: dx, dy in steps of the pressed modifiers.
    void shiftData(int dx, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void scrollBy(int dx, int dy); // in scroll steps
    bool printCmd();
    bool printerSetupCmd();
    bool savePdfCmd(const QString &path = {});
    // formClose: a changed data offset or margins are written with the form's list.
    void formClose();

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redraw();
    void updateButtons();
    bool printerReady();
    void showOffsetButtons();

    EngineContext &context_;
    PageRequest request_;
    PreviewSetup setup_;
    QPrinter printer_;
    int pageCount_ = 1;
    int dpi_ = 96;
    bool hasSheets_ = false;
    bool longPage_ = false;
    bool withoutPreview_ = false;
    bool offsetsChanged_ = false, marginsChanged_ = false, closed_ = false;
    QPoint dragFrom_;
    QScrollArea *area_ = nullptr;
    QLabel *page_ = nullptr;
    QLabel *pageCounter_ = nullptr, *sheetCounter_ = nullptr, *resolution_ = nullptr;
    QAction *sheetCounterAction_ = nullptr;
    QWidget *offsetButtons_ = nullptr;
    QAction *offsetButtonsAction_ = nullptr; // a widget on a tool bar is shown through its action
};

} // namespace formia
