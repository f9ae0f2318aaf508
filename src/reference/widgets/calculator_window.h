#pragma once
// The program's calculator ("Калькулятор"): a small frameless window with an expression, its
// result and twenty buttons. It closes with OK only when the result field holds the number of
// the current expression, so a caller that gets OK always finds a number there.
#include <QDialog>
#include <QWidget>

#include <functional>
#include <map>

class QFrame;
class QLineEdit;

namespace formia {

// A calculator button: a small shape with a gradient and a bold caption; white on black while
// the mouse is over it or its key is held.
class CalcButton : public QWidget {
    Q_OBJECT
public:
    CalcButton(const QString &caption, const QColor &fill, QWidget *parent = nullptr);
    QString caption() const { return caption_; }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool on);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString caption_;
    QColor fill_;
    bool highlighted_ = false;
};

class CalculatorWindow : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorWindow(QWidget *parent = nullptr);

    QLineEdit *expressionEdit() const { return text_; }
    QLineEdit *resultEdit() const { return result_; }
    QFrame *panel() const { return panel_; }
    // s_0 … s_9, s_Comma, s_Add, s_Sub, s_Mul, s_Div, s_LS, s_RS, s_Back, s_Cancel, s_OK.
    CalcButton *button(const QString &name) const;
    bool resultReady() const { return ready_; }

    void setExpression(const QString &text);
    // The panel's top-right corner under the bottom-right corner of a cell (global coordinates).
    void placeUnder(const QRect &cell);
    void centreOnScreen();

    // "=" and Enter: close with OK when the result is ready, else evaluate.
    void evaluateOrAccept();
    // "C" and Esc: empty both fields when an expression waits for its result, else cancel.
    void resetOrCancel();
    // What a click on the button does.
    void press(const QString &name);

    // F1; unset: nothing.
    std::function<void()> openHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void insertText(const QString &text);
    void highlightKey(int key, Qt::KeyboardModifiers modifiers, bool on);
    void caretToEnd();

    QFrame *panel_;
    QLineEdit *text_;
    QLineEdit *result_;
    std::map<QString, CalcButton *> buttons_;
    bool ready_ = true; // the result field holds the result of the expression
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace formia
