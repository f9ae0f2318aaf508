/*
 * Builds a small frameless calculator dialog: a panel with an expression field, a read-only result
 * field and a grid of painted buttons laid out from the kButtons table. Button clicks go through
 * press(), and keys typed into either field go through eventFilter(), which also highlights the
 * matching button while its key is held. The ready_ flag records whether the result field still
 * matches the expression. Because of it, "=" or Enter evaluates through calculateExpression() the
 * first time and accepts on the next press, and "C" or Esc first clears an unevaluated expression
 * before it cancels. The window is masked to the panel plus a striped shadow, and dragging the
 * panel moves the window.
 */
#include "reference/widgets/calculator_window.h"

#include "reference/calculator.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace formia {

namespace {

// Side of each square button in pixels; the constructor also derives the width of both fields from
// it.
constexpr int kButtonSize = 18;
// Width of the striped shadow to the right of and below the panel; the window is this much larger
// than the panel in each direction.
constexpr int kShadow = 8;
const QColor kPanel(157, 221, 221);
const QColor kLightRed(255, 204, 204);
const QColor kLightGreen(204, 255, 204);

// One table entry: the object name, which is the key in buttons_ and what press() dispatches on,
// then the painted caption, the tooltip and the text inserted into the expression.
struct ButtonSpec {
    const char *name;
    const char *caption;
    const char *hint;
    const char *inserts; // nullptr: a command
};

// In the order of the four rows of five.
const ButtonSpec kButtons[] = {
    {"s_7", "7", "Семь", "7"},
    {"s_8", "8", "Восемь", "8"},
    {"s_9", "9", "Девять", "9"},
    {"s_Back", "<-", "Удалить символ слева от курсора", nullptr},
    {"s_Cancel", "C", "Сброс / отмена", nullptr},
    {"s_4", "4", "Четыре", "4"},
    {"s_5", "5", "Пять", "5"},
    {"s_6", "6", "Шесть", "6"},
    {"s_Mul", "x", "Умножение", "*"},
    {"s_Div", "/", "Деление", "/"},
    {"s_1", "1", "Раз", "1"},
    {"s_2", "2", "Два", "2"},
    {"s_3", "3", "Три", "3"},
    {"s_Add", "+", "Сложение", "+"},
    {"s_Sub", "-", "Вычитание", "-"},
    {"s_0", "0", "Ноль", "0"},
    {"s_Comma", ",", "Десятичная точка", "."},
    {"s_OK", "=", "Вычислить / вставить", nullptr},
    {"s_LS", "(", "Открывающая скобка", "("},
    {"s_RS", ")", "Закрывающая скобка", ")"},
};

// A linear search over the table; an unknown name gives nullptr, which press() ignores.
const ButtonSpec *specOf(const QString &name)
{
    for (const ButtonSpec &b : kButtons)
        if (name == QLatin1String(b.name))
            return &b;
    return nullptr;
}

// The button of the same meaning as a key, empty when none.
QString buttonForKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    // Digit keys map to their buttons by offset, e.g. Key_7 gives "s_" + '7' = "s_7".
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Layouts that report the digit key with Shift held.
        if (shift && !(modifiers & Qt::KeypadModifier)) {
            if (key == Qt::Key_8)
                return QStringLiteral("s_Mul");
            if (key == Qt::Key_9)
                return QStringLiteral("s_LS");
            if (key == Qt::Key_0)
                return QStringLiteral("s_RS");
        }
        return QStringLiteral("s_") + QChar(u'0' + (key - Qt::Key_0));
    }
    switch (key) {
    case Qt::Key_Comma:
    case Qt::Key_Period:
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case 0x0411: // Б, on the key of "," in the Latin layout
    case 0x042E: // Ю, on the key of "."
        return QStringLiteral("s_Comma");
    case Qt::Key_Asterisk: return QStringLiteral("s_Mul");
    case Qt::Key_Slash:
    case Qt::Key_Bar: return QStringLiteral("s_Div");
    // Backslash counts as division only with Shift held; plain backslash maps to no button.
    case Qt::Key_Backslash: return shift ? QStringLiteral("s_Div") : QString();
    case Qt::Key_Plus: return QStringLiteral("s_Add");
    case Qt::Key_Minus: return QStringLiteral("s_Sub");
    case Qt::Key_ParenLeft: return QStringLiteral("s_LS");
    case Qt::Key_ParenRight: return QStringLiteral("s_RS");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("s_OK");
    case Qt::Key_Backspace: return QStringLiteral("s_Back");
    case Qt::Key_Escape: return QStringLiteral("s_Cancel");
    // The empty name finds no button, so highlightKey() then changes nothing.
    default: return {};
    }
}

} // namespace

// --- CalcButton -----------------------------------------------------------------------------

CalcButton::CalcButton(const QString &caption, const QColor &fill, QWidget *parent)
    : QWidget(parent), caption_(caption), fill_(fill)
{
    // The fixed size keeps the grid as wide as the field width the dialog computes from
    // kButtonSize.
    setFixedSize(kButtonSize, kButtonSize);
    setCursor(Qt::PointingHandCursor);
}

void CalcButton::setHighlighted(bool on)
{
    // Skips the repaint when the state is unchanged, as with a press while the mouse is already
    // over the button.
    if (highlighted_ == on)
        return;
    highlighted_ = on;
    update();
}

void CalcButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Shrunk by one pixel so that the outline drawn with drawRect lies inside the widget on the
    // right and bottom edges.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (highlighted_) {
        p.fillRect(rect(), Qt::black);
    } else {
        // A vertical gradient from the button's fill colour at the top to grey at the bottom.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, fill_);
        g.setColorAt(1, QColor(192, 192, 192));
        p.fillRect(rect(), g);
    }
    p.setPen(QColor(96, 96, 96));
    p.drawRect(r);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(highlighted_ ? Qt::white : Qt::black);
    p.drawText(rect(), Qt::AlignCenter, caption_);
}

void CalcButton::enterEvent(QEnterEvent *)
{
    setHighlighted(true);
}

void CalcButton::leaveEvent(QEvent *)
{
    setHighlighted(false);
}

void CalcButton::mousePressEvent(QMouseEvent *event)
{
    // A press only highlights; the click is decided on release.
    if (event->button() == Qt::LeftButton)
        setHighlighted(true);
}

void CalcButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release inside emits clicked() and keeps the highlight, since the mouse is still over the
    // button. A release outside clears the highlight without a click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
    else
        setHighlighted(false);
}

// --- CalculatorWindow -----------------------------------------------------------------------

CalculatorWindow::CalculatorWindow(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TCalc_f"));
    setWindowTitle(QStringLiteral("Калькулятор"));
    // The black of the window shows only through the stripes of the shadow.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // The visible calculator sits on this panel. Its mouse events are filtered so that dragging it
    // moves the whole window.
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("p_Main"));
    panel_->setFrameShape(QFrame::Box);
    QPalette pp = panel_->palette();
    pp.setColor(QPalette::Window, kPanel);
    panel_->setPalette(pp);
    panel_->setAutoFillBackground(true);
    panel_->installEventFilter(this);

    // The fields get no parent here; the panel's layout takes them in below.
    text_ = new QLineEdit;
    text_->setObjectName(QStringLiteral("e_Text"));
    text_->setToolTip(QStringLiteral("Введите выражение"));
    result_ = new QLineEdit;
    result_->setObjectName(QStringLiteral("e_Result"));
    result_->setToolTip(QStringLiteral("Результат вычислений"));
    result_->setReadOnly(true);
    result_->setAlignment(Qt::AlignRight);
    QPalette rp = result_->palette();
    // The result field's background takes the button colour, setting it apart from the editable
    // expression.
    rp.setColor(QPalette::Base, rp.color(QPalette::Button));
    result_->setPalette(rp);
    // Both fields are filtered so that keys are handled wherever the focus is.
    for (QLineEdit *e : {text_, result_})
        e->installEventFilter(this);
    // Whatever changes the expression (Delete, a paste) makes the result stale.
    connect(text_, &QLineEdit::textEdited, this, [this] { ready_ = false; });

    auto *grid = new QGridLayout;
    grid->setSpacing(3);
    int i = 0;
    // i runs through the table in order, giving row i / 5 and column i % 5. For example, the ninth
    // entry, s_Mul at i = 8, lands in row 1, column 3.
    for (const ButtonSpec &b : kButtons) {
        const QString name = QString::fromLatin1(b.name);
        // Back and Cancel are light red, OK is light green, and every other button is white.
        const QColor fill = name == QLatin1String("s_Back") || name == QLatin1String("s_Cancel") ? kLightRed
                            : name == QLatin1String("s_OK")                                      ? kLightGreen
                                                                                                 : QColor(Qt::white);
        auto *button = new CalcButton(QString::fromUtf8(b.caption), fill);
        button->setObjectName(name);
        button->setToolTip(QString::fromUtf8(b.hint));
        // The name is captured by value, so each button's lambda presses its own name.
        connect(button, &CalcButton::clicked, this, [this, name] { press(name); });
        buttons_.emplace(name, button);
        grid->addWidget(button, i / 5, i % 5);
        ++i;
    }
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(text_);
    layout->addWidget(result_);
    layout->addLayout(grid);
    // 5 × 18 + 4 × 3 = 102 pixels, the width of the button grid; fixing both fields to it keeps
    // the panel exactly as wide as the grid.
    const int inner = 5 * kButtonSize + 4 * 3;
    text_->setFixedWidth(inner);
    result_->setFixedWidth(inner);
    panel_->adjustSize();
    const QSize ps = panel_->sizeHint();
    // The panel sits at the window's origin, leaving a kShadow-wide strip free to its right and
    // below it.
    panel_->setGeometry(0, 0, ps.width(), ps.height());
    setFixedSize(ps.width() + kShadow, ps.height() + kShadow);

    // The window is the panel and a shadow of one-pixel stripes on every second row.
    QRegion shape(panel_->geometry());
    // Stripes go on every second row starting at kShadow. Rows beside the panel get a stripe to
    // its right; rows below it get a stripe shifted right by kShadow. With a 120×150 panel, rows 8
    // to 148 get stripes at x 120–127, and rows 150 to 156 get stripes at x 8–127.
    for (int y = kShadow; y < ps.height() + kShadow; y += 2) {
        if (y < ps.height())
            shape += QRect(ps.width(), y, kShadow, 1);
        else
            shape += QRect(kShadow, y, ps.width(), 1);
    }
    // Outside the mask the window is neither painted nor clickable.
    setMask(shape);
}

// Returns nullptr for any name not in the table, including the empty one.
CalcButton *CalculatorWindow::button(const QString &name) const
{
    const auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

void CalculatorWindow::setExpression(const QString &text)
{
    // setText does not emit textEdited, so ready_ is left as it was.
    text_->setText(text);
}

void CalculatorWindow::placeUnder(const QRect &cell)
{
    // The panel, not the shadow, is aligned: with a cell whose right edge is 499 and a panel 120
    // wide, x = 380, so the panel spans 380–499.
    move(cell.right() + 1 - panel_->width(), cell.bottom() + 1);
}

void CalculatorWindow::centreOnScreen()
{
    // Uses the primary screen when the window has none yet, and does nothing when neither exists.
    if (const QScreen *s = screen() ? screen() : QApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(panel_->width() / 2, panel_->height() / 2));
    }
}

void CalculatorWindow::evaluateOrAccept()
{
    const QString shown = result_->text();
    // Closes only when a result computed for the current expression is shown; a result text
    // starting with '>' never closes the dialog.
    if (ready_ && !shown.isEmpty() && !shown.startsWith(QLatin1Char('>'))) {
        accept();
        return;
    }
    // Whatever the outcome, its text is shown. ready_ becomes true only on success, so a second
    // Enter with the expression unchanged accepts.
    const CalculatorResult r = calculateExpression(text_->text());
    result_->setText(r.text);
    ready_ = r.ok;
    // Selecting the expression lets the next typed character replace it, because insertText()
    // replaces the selection.
    if (r.ok)
        text_->selectAll();
}

void CalculatorWindow::resetOrCancel()
{
    // An expression that waits for evaluation is cleared first. An empty or already evaluated
    // expression cancels; for example, C after "2+2" has been evaluated closes the dialog.
    if (!text_->text().isEmpty() && !ready_) {
        text_->clear();
        result_->clear();
        return;
    }
    reject();
}

void CalculatorWindow::insertText(const QString &text)
{
    text_->insert(text); // replaces a selection
    ready_ = false;
}

void CalculatorWindow::press(const QString &name)
{
    // Focus goes first to the expression field so that it receives the simulated keys and keeps
    // the caret.
    text_->setFocus();
    const ButtonSpec *b = specOf(name);
    if (!b)
        return;
    if (b->inserts) {
        insertText(QString::fromLatin1(b->inserts));
    } else if (name == QLatin1String("s_Back")) {
        // Backspace is simulated with a key press and release sent to the field. These pass
        // through eventFilter(), which marks the result stale and flashes s_Back, and then the
        // field deletes the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(text_, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(text_, &release);
    } else if (name == QLatin1String("s_Cancel")) {
        resetOrCancel();
    } else if (name == QLatin1String("s_OK")) {
        evaluateOrAccept();
    }
}

void CalculatorWindow::highlightKey(int key, Qt::KeyboardModifiers modifiers, bool on)
{
    // Highlights the button that matches the key, if there is one.
    if (CalcButton *b = button(buttonForKey(key, modifiers)))
        b->setHighlighted(on);
    if (on)
        return;
    // A release restores the operators and brackets as well: their keys may have been let go
    // after Shift, under another key code.
    for (const char *name : {"s_Mul", "s_Div", "s_Add", "s_Sub", "s_LS", "s_RS"})
        button(QString::fromLatin1(name))->setHighlighted(false);
}

bool CalculatorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every panel mouse event is passed on; the filter only tracks the drag.
    if (watched == panel_) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                dragging_ = true;
                // The cursor's offset from the window's top-left corner, so the window moves
                // without jumping under the cursor.
                dragFrom_ = mouse->globalPosition().toPoint() - pos();
            }
            return false;
        case QEvent::MouseMove:
            if (dragging_)
                move(mouse->globalPosition().toPoint() - dragFrom_);
            return false;
        case QEvent::MouseButtonRelease: dragging_ = false; return false;
        default: return false;
        }
    }
    if (watched != text_ && watched != result_)
        return QDialog::eventFilter(watched, event);
    // Releases from either field clear highlights; auto-repeat releases are skipped so that a held
    // key stays highlighted.
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            highlightKey(key->key(), key->modifiers(), false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Press highlights come only from the expression field.
    if (watched == text_)
        highlightKey(key->key(), key->modifiers(), true);
    switch (key->key()) {
    // Esc, Enter and F1 are consumed, so they reach neither the field nor the dialog's own key
    // handling.
    case Qt::Key_Escape: resetOrCancel(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: evaluateOrAccept(); return true;
    case Qt::Key_F1:
        if (openHelp)
            openHelp();
        return true;
    // Backspace passes on to the field so it deletes a character; in the expression it also makes
    // the result stale.
    case Qt::Key_Backspace:
        if (watched == text_)
            ready_ = false;
        return false;
    default: break;
    }
    const QString typed = key->text();
    // Keys with no single printable character, such as arrows or Home, and keys pressed with Ctrl,
    // Alt or Meta pass through to the field.
    if (typed.size() != 1 || typed[0].unicode() < 0x20 ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false; // moving the caret, copying, pasting
    // A null character from calculatorKey drops the key. Other printable keys are always consumed,
    // so only mapped characters enter the expression, and the result field gets none.
    const QChar taken = calculatorKey(typed[0]);
    if (!taken.isNull() && watched == text_)
        insertText(QString(taken));
    return true;
}

void CalculatorWindow::caretToEnd()
{
    // Focus goes to the expression with the caret at its end and nothing selected, on each show
    // and each activation.
    text_->setFocus(Qt::ActiveWindowFocusReason);
    text_->deselect();
    text_->setCursorPosition(static_cast<int>(text_->text().size()));
}

void CalculatorWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    caretToEnd();
}

bool CalculatorWindow::event(QEvent *event)
{
    // Runs on every activation, for example when the user comes back from another window.
    if (event->type() == QEvent::WindowActivate)
        caretToEnd();
    return QDialog::event(event);
}

} // namespace formia
