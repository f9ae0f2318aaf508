#pragma once
// The windows of the filing deadlines: the month table "Сроки представления ..." and the dialog
// of one entry. The lists and their file are Deadlines'; these only show and drive them.
#include "reference/deadlines.h"

#include <QDialog>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace formia {

// "Добавление срока - <месяц>" / "Изменение срока - <месяц>".
class DeadlineDialog : public QDialog {
    Q_OBJECT
public:
    DeadlineDialog(const QString &caption, const Deadline &entry, QWidget *parent = nullptr);
    Deadline entry() const;
    QLineEdit *formsEdit() const { return forms_; }
    QPlainTextEdit *submissionMemo() const { return submission_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *forms_;
    QPlainTextEdit *submission_;
    QPlainTextEdit *payment_;
    QLineEdit *submissionArticles_;
    QLineEdit *paymentArticles_;
};

// How a cell of the deadlines table is drawn: its lines wrapped to the width, centred, "Форма "
// lines bold.
class DeadlineCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The height the text needs at that width: lines × text height + 5.
    static int neededHeight(const QString &text, const QFont &font, int width);
    static void drawText(QPainter *painter, const QRect &rect, const QString &text, const QFont &font);
};

// "Сроки представления налогоплательщиками форм налоговой отчетности и сроки уплаты по ним".
class DeadlinesWindow : public QDialog {
    Q_OBJECT
public:
    DeadlinesWindow(Deadlines &deadlines, AppendixNameLookup names, QWidget *parent = nullptr);

    QTableWidget *grid() const { return grid_; }
    QComboBox *monthBox() const { return month_; }
    QPushButton *monthButton(int month) const { return buttons_[static_cast<size_t>(month - 1)]; }
    QAction *action(const char *name) const;
    int shownMonth() const { return shown_; }
    void showMonth(int month);
    // Column widths in per cent of the table's width.
    const std::vector<double> &columnPercents() const { return percents_; }

    // The dialog of one entry; the default runs DeadlineDialog. False when cancelled.
    std::function<bool(const QString &caption, Deadline *entry)> askDeadline;

    void addEntry();
    void editEntry();
    void deleteEntry();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fill(int select);
    void fitColumns();
    void growRows();
    int cellTextWidth(int column) const;
    int selected() const;

    Deadlines &deadlines_;
    AppendixNameLookup names_;
    QComboBox *month_;
    std::vector<QPushButton *> buttons_;
    QTableWidget *grid_;
    std::vector<double> percents_;
    std::vector<int> rowHeights_; // by row: rows only grow while the window is open
    int shown_ = 0;
    bool fitting_ = false;
};

} // namespace formia
