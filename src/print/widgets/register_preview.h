#pragma once
// The preview of the register of form 328 "Реестр к форме 328": the filled register page by page,
// printed on a printer or saved as a PDF.
#include <QDialog>

#include <memory>

class QLabel;
class QScrollArea;
class QTextDocument;

namespace formia {

class EngineContext;

class RegisterPreview : public QDialog {
    Q_OBJECT
public:
    RegisterPreview(const QString &html, QWidget *parent = nullptr);
    ~RegisterPreview() override;

    int pageCount() const;
    int page() const { return page_; }
    void setPage(int page);
    QLabel *pageView() const { return view_; }
    bool printCmd();
    bool savePdfCmd(const QString &path = {});

private:
    void redraw();

    QString html_;
    std::unique_ptr<QTextDocument> document_;
    int page_ = 1;
    QLabel *view_ = nullptr;
    QLabel *counter_ = nullptr;
    QScrollArea *area_ = nullptr;
};

// PrintFormCmd and PrintAllCmd on declaration 328: the register of the project in its preview;
// false when its message stopped it (no application date, no template).
bool showRegister328(EngineContext &context, QWidget *parent);

} // namespace formia
