// The tax code window and the reference documents window on the demo documents of 2025.
#include "widget_test.h"

#include "platform/help_anchors.h"
#include "platform/widgets/desktop.h"
#include "reference/widgets/tax_code_window.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

using namespace formia;

class TaxCodeWindows : public QObject {
    Q_OBJECT
private slots:
    void sectionsArticlesHistoryAndSearch();
    void referenceDocumentsListAndFollowLinks();
    void helpOpensInTheProgramAtItsPlace();
};

void TaxCodeWindows::sectionsArticlesHistoryAndSearch()
{
    TaxCodeWindow w(QStringLiteral(FORMIA_DIST), QStringLiteral("Data/NKodeks/2025/"), 2025);
    w.show();
    QVERIFY(w.windowTitle().contains(QStringLiteral("демонстрационный")));
    QCOMPARE(w.currentSection(), QStringLiteral("01"));
    QVERIFY(w.sectionLine()->text().startsWith(QStringLiteral(" Раздел 01. ")));
    QVERIFY(w.history().backList().isEmpty()); // the section shown at opening is not recorded

    // Sections 03 and 05 chosen in the selector; Back shows 03 and keeps 05 for Forward.
    w.sectionBox()->setCurrentIndex(2);
    QCOMPARE(w.articleBox()->itemText(0), QStringLiteral("3-24"));
    w.sectionBox()->setCurrentIndex(4);
    w.goBack();
    QCOMPARE(w.currentSection(), QStringLiteral("03"));
    QCOMPARE(w.history().forwardList().size(), 1);
    w.goForward();
    QCOMPARE(w.currentSection(), QStringLiteral("05"));

    // An article is found in the section whose range holds it, its heading selected.
    QVERIFY(w.findArticle(QStringLiteral("341")));
    QCOMPARE(w.currentSection(), QStringLiteral("02"));
    QCOMPARE(w.view()->textCursor().selectedText(), QStringLiteral("Статья 341."));
    QCOMPARE(w.articleBox()->currentText(), QStringLiteral("341"));
    formia::test::screenshot(&w, "tax_code_window");

    // A text found only in a later section switches to it; one only in an earlier one is not.
    w.textBox()->setCurrentText(QStringLiteral("календарное полугодие"));
    QVERIFY(w.search());
    QCOMPARE(w.currentSection(), QStringLiteral("05"));
    w.selectSection(1, true);
    w.textBox()->setCurrentText(QStringLiteral("Основные понятия"));
    QVERIFY(!w.search());
    QCOMPARE(w.currentSection(), QStringLiteral("02"));

    // Links by their visible text.
    w.followLink(QStringLiteral("раздел 3"), false);
    QCOMPARE(w.currentSection(), QStringLiteral("03"));
    w.followLink(QStringLiteral("статьи 12-1"), false);
    QCOMPARE(w.view()->textCursor().selectedText(), QStringLiteral("Статья 12-1."));
    QString opened;
    w.openNew = [&opened](const QString &text) { opened = text; };
    w.followLink(QStringLiteral("статья 688"), true);
    QCOMPARE(opened, QStringLiteral("статья 688"));
}

void TaxCodeWindows::referenceDocumentsListAndFollowLinks()
{
    ReferenceDocumentsWindow w(QStringLiteral(FORMIA_DIST));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Справочники и правила (2)"));
    QVERIFY(w.view()->toPlainText().contains(QStringLiteral("910.00")));
    w.textBox()->setCurrentText(QStringLiteral("полугодие"));
    QVERIFY(w.search());
    formia::test::screenshot(&w, "reference_documents_window");
    // A click on a link hands its visible text on.
    QString followed;
    w.followLink = [&followed](const QString &text, bool) { followed = text; };
    QTextCursor c = w.view()->document()->find(QStringLiteral("статья 688"));
    QVERIFY(!c.isNull());
    c.setPosition(c.selectionStart() + 2);
    const QPoint at = w.view()->cursorRect(c).center();
    QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(followed, QStringLiteral("статья 688"));
}

void TaxCodeWindows::helpOpensInTheProgramAtItsPlace()
{
    // The desktop's opener may drop the fragment of a local page: the program shows the page.
    QVERIFY(openHelp(QStringLiteral(FORMIA_DIST "/"), help::fragment(help::Calc)));
    QTextBrowser *view = helpWindow();
    QVERIFY(view->isVisible());
    QCOMPARE(view->source().fragment(), QStringLiteral("_Calc"));
    QTRY_VERIFY(view->verticalScrollBar()->value() > 0); // the last chapters are below the first screen
    formia::test::screenshot(view, "help_page");
    view->close();
    QVERIFY(!openHelp(QStringLiteral("/nonexistent/"), help::fragment(help::Calc)));
}

FORMIA_WIDGET_TEST(TaxCodeWindows);

#include "tax_code_test.moc"
