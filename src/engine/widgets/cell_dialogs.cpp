/*
 * Builds the four cell-menu dialogs: cell properties, print coordinates, a row or column note, and
 * the sums of earlier quarters. Each constructor fills its widgets from the model struct it is
 * given, and the matching getter (properties, coordinates, note, quarters) reads the widgets back
 * into a new struct, so nothing is applied until the caller uses that result. Free-text inputs go
 * through filterText or filterLine, which rewrite the text as it is typed or pasted. The
 * properties dialog keeps two check boxes enabled or disabled to match the formula, TAG and kind,
 * and a disabled box is read back as false.
 */
#include "engine/widgets/cell_dialogs.h"

#include "catalogue/start_up.h"
#include "common/widgets/dialog_buttons.h"
#include "platform/help_anchors.h"
#include "platform/widgets/desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace formia {

namespace {

// Typing and pasting alike go through the filter: what it drops never reaches the text.
void filterText(QPlainTextEdit *edit, std::function<QString(const QString &)> filter, int limit = -1)
{
    // On every change the whole text is filtered again, so pasted text is handled the same way as
    // a single typed key.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, filter, limit] {
        const QString text = edit->toPlainText();
        QString kept = filter(text);
        if (limit >= 0 && kept.size() > limit)
            kept.truncate(limit);
        // Returning when nothing was dropped leaves the text and cursor as they are; only a
        // changed text is written back.
        if (kept == text)
            return;
        // The cursor moves back by the number of characters dropped and is clamped to the kept
        // length. For example, typing a dropped character into "abc" after "ab" gives the text
        // "ab#c" with the cursor at 3; the kept text is "abc", one character was dropped, and the
        // cursor goes to 2.
        const int cursor = std::min<int>(static_cast<int>(edit->textCursor().position() - (text.size() - kept.size())),
                                         static_cast<int>(kept.size()));
        // Blocking signals stops setPlainText from firing textChanged again, so this lambda does
        // not call itself. It also stops the write-back from reaching any other slot connected to
        // textChanged.
        const QSignalBlocker block(edit);
        edit->setPlainText(kept);
        QTextCursor c = edit->textCursor();
        c.setPosition(std::max(cursor, 0));
        edit->setTextCursor(c);
    });
}

// Unlike filterText, this version has no length limit and does not restore the cursor after
// rewriting the text.
void filterLine(QLineEdit *edit, std::function<QString(const QString &)> filter)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, filter](const QString &text) {
        const QString kept = filter(text);
        if (kept != text) {
            const QSignalBlocker block(edit);
            edit->setText(kept);
        }
    });
}

// A plain line edit with a name and a 70-pixel width cap. It has no validator, so the caller must
// apply any number check.
QLineEdit *numberEdit(const QString &name, const QString &text, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setMaximumWidth(70);
    return e;
}

QCheckBox *checkBox(const QString &name, const QString &caption, bool on, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(on);
    return c;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// --- "Свойства ячейки" ---------------------------------------------------------------------

CellPropertiesDialog::CellPropertiesDialog(const QString &designation, const CellProperties &p, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TCellProp_f"));
    setWindowTitle(QStringLiteral("Свойства ячейки ") + designation);
    auto *layout = new QVBoxLayout(this);
    auto *warning = wrappedLabel(QStringLiteral("ПРЕДУПРЕЖДЕНИЕ: неправильная установка свойств ячеек может привести к "
                                                "некорректной работе программы или неправильному расчёту форм"),
                                 this);
    // The warning text is shown in red by changing its palette rather than with a style sheet.
    QPalette wp = warning->palette();
    wp.setColor(QPalette::WindowText, Qt::red);
    warning->setPalette(wp);
    layout->addWidget(warning);

    layout->addWidget(new QLabel(QStringLiteral("Формула расчёта:"), this));
    formula_ = new QPlainTextEdit(p.formula, this);
    formula_->setObjectName(QStringLiteral("m_FromStr"));
    formula_->setMaximumHeight(60);
    // Characters the stored formula already holds stay: only new ones are filtered.
    filterText(formula_, [held = p.formula](const QString &t) {
        // A character is kept if the original formula contains it anywhere, or if formulaTyped
        // returns a non-empty string for that character alone. Kept characters stay in their
        // original order.
        QString kept;
        for (const QChar c : t)
            if (held.contains(c) || !formulaTyped(QString(c)).isEmpty())
                kept += c;
        return kept;
    });
    layout->addWidget(formula_);
    editable_ = checkBox(QStringLiteral("c_Editable"), QStringLiteral("Разрешить изменение значения вручную"),
                         p.editable, this);
    layout->addWidget(editable_);

    layout->addWidget(new QLabel(QStringLiteral("Заголовок:"), this));
    // Line breaks are stored as "\r\n". The '\r' characters are removed for editing here, and
    // properties() turns each '\n' back into "\r\n".
    label_ = new QPlainTextEdit(QString(p.label).remove(QLatin1Char('\r')), this);
    label_->setObjectName(QStringLiteral("m_Cap"));
    label_->setToolTip(QStringLiteral("<Ctrl>+<Enter> для вставки строки"));
    label_->setMaximumHeight(50);
    label_->installEventFilter(this);
    filterText(label_, [](const QString &t) { return recordSafe(t); });
    layout->addWidget(label_);

    auto *grid = new QGridLayout;
    // Each grid column index col holds a caption in grid column col*2 and its widget in col*2+1,
    // so columns 0 to 3 fill grid columns 0 to 7.
    const auto add = [&](int row, int col, const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, this), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    labelX_ = numberEdit(QStringLiteral("e_CapX"), p.labelX, this);
    labelY_ = numberEdit(QStringLiteral("e_CapY"), p.labelY, this);
    inputX_ = numberEdit(QStringLiteral("e_Left"), p.inputX, this);
    inputY_ = numberEdit(QStringLiteral("e_Top"), p.inputY, this);
    add(0, 0, QStringLiteral("MX:"), labelX_);
    add(0, 1, QStringLiteral("MY:"), labelY_);
    add(0, 2, QStringLiteral("KX:"), inputX_);
    add(0, 3, QStringLiteral("KY:"), inputY_);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("cb_What"));
    // The leading empty item stands for no kind. When p.kind is empty it matches that item.
    kind_->addItems({QString(), QStringLiteral("N"), QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("C"),
                     QStringLiteral("P")});
    // The unknown letter is appended, so findText on the next line finds it and properties()
    // returns it unchanged.
    if (kind_->findText(p.kind) < 0)
        kind_->addItem(p.kind); // a letter of no known kind is kept as it is
    kind_->setCurrentIndex(std::max(0, kind_->findText(p.kind)));
    length_ = numberEdit(QStringLiteral("e_Len"), p.length, this);
    decimals_ = numberEdit(QStringLiteral("e_Des"), p.decimals, this);
    alignment_ = new QComboBox(this);
    alignment_->setObjectName(QStringLiteral("cb_Align"));
    alignment_->addItems({QString(), QStringLiteral("L"), QStringLiteral("C"), QStringLiteral("R")});
    if (alignment_->findText(p.alignment) < 0)
        alignment_->addItem(p.alignment);
    alignment_->setCurrentIndex(std::max(0, alignment_->findText(p.alignment)));
    add(1, 0, QStringLiteral("Комп.:"), kind_);
    add(1, 1, QStringLiteral("Длина:"), length_);
    add(1, 2, QStringLiteral("Дроб.:"), decimals_);
    add(1, 3, QStringLiteral("Выр.:"), alignment_);
    tag_ = numberEdit(QStringLiteral("e_TAG"), p.tag, this);
    reference_ = numberEdit(QStringLiteral("e_Buh"), p.reference, this);
    // The length cap comes from referenceLimit applied to the stored reference, so it is set once
    // when the dialog opens.
    reference_->setMaxLength(referenceLimit(p.reference));
    reference_->setToolTip(
        QStringLiteral("Номер справочника (nn) / номер столбца (n)\r\n(без пробелов, нумерация столбцов от 0)"));
    filterLine(reference_, [](const QString &t) { return recordSafe(t); });
    add(2, 0, QStringLiteral("TAG:"), tag_);
    add(2, 1, QStringLiteral("Справ:"), reference_);
    layout->addLayout(grid);

    auto *boxes = new QHBoxLayout;
    groupDigits_ = checkBox(QStringLiteral("c_Razr"), QStringLiteral("Разряды"), p.groupDigits, this);
    percent_ = checkBox(QStringLiteral("c_Procent"), QStringLiteral("Проценты"), p.percent, this);
    inCells_ = checkBox(QStringLiteral("c_ByLetter"), QStringLiteral("По клеткам"), p.inCells, this);
    boxes->addWidget(groupDigits_);
    boxes->addWidget(percent_);
    boxes->addWidget(inCells_);
    layout->addLayout(boxes);

    auto *columnPanel = new QFrame(this);
    columnPanel->setObjectName(QStringLiteral("p_Grafa"));
    auto *cl = new QHBoxLayout(columnPanel);
    cl->setContentsMargins(0, 0, 0, 0);
    column_ = checkBox(QStringLiteral("c_Grafa"), QStringLiteral("Ячейка является графой"), p.column, columnPanel);
    cl->addWidget(column_);
    // The panel is disabled, so column_ keeps the value from p.column. Because nothing connects
    // column_ to updateEnabled, total_ is enabled only when the cell was already a column when the
    // dialog opened.
    columnPanel->setEnabled(false); // shown only
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(columnPanel);
    total_ = checkBox(QStringLiteral("c_Itog"), QStringLiteral("с итогом"), p.total, this);
    totalRow->addWidget(total_);
    totalRow->addStretch();
    layout->addLayout(totalRow);
    notNegative_ = checkBox(QStringLiteral("c_LagerZero"),
                            QStringLiteral("Значение ячейки не может быть отрицательным"), p.notNegative, this);
    layout->addWidget(notNegative_);

    auto *xmlRow = new QHBoxLayout;
    xmlRow->addWidget(new QLabel(QStringLiteral("XML тэг:"), this));
    xml_ = new QLineEdit(p.xml, this);
    xml_->setObjectName(QStringLiteral("e_XML"));
    filterLine(xml_, [](const QString &t) { return recordSafe(t); });
    xmlRow->addWidget(xml_);
    layout->addLayout(xmlRow);
    layout->addWidget(
        wrappedLabel(QStringLiteral("Чтобы изменения вступили в силу, может понадобиться переоткрытие формы."), this));

    QDialogButtonBox *buttons = okCancelButtons(this);
    QPushButton *help = buttons->addButton(QStringLiteral("Справка"), QDialogButtonBox::HelpRole);
    // The Help button opens the same help fragment as F1 in keyPressEvent.
    connect(help, &QPushButton::clicked, this, [] { openHelp(programFolderPath(), help::fragment(help::CellProp)); });
    layout->addWidget(buttons);

    // These connections are made after filterText has set up its own, so a formula edit is
    // filtered first and updateEnabled then sees the filtered text.
    connect(formula_, &QPlainTextEdit::textChanged, this, &CellPropertiesDialog::updateEnabled);
    connect(tag_, &QLineEdit::textChanged, this, &CellPropertiesDialog::updateEnabled);
    connect(kind_, &QComboBox::currentIndexChanged, this, &CellPropertiesDialog::updateEnabled);
    // This must run before the two setChecked calls below, because they depend on the enabled
    // state it sets.
    updateEnabled();
    // The boxes show their state only while they can be clicked.
    editable_->setChecked(editable_->isEnabled() && p.editable);
    notNegative_->setChecked(notNegative_->isEnabled() && p.notNegative);
}

void CellPropertiesDialog::updateEnabled()
{
    const QString formula = formula_->toPlainText();
    // The editable box depends on the formula and the TAG, and the not-negative box depends on the
    // kind and the formula; each change to these fields re-evaluates both.
    editable_->setEnabled(editableEnabled(formula, tag_->text()));
    notNegative_->setEnabled(notNegativeEnabled(kind_->currentText(), formula));
    total_->setEnabled(column_->isChecked());
}

void CellPropertiesDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        openHelp(programFolderPath(), help::fragment(help::CellProp));
        return;
    }
    QDialog::keyPressEvent(event);
}

CellProperties CellPropertiesDialog::properties() const
{
    CellProperties p;
    p.formula = formula_->toPlainText();
    // A disabled box always reports false, even if it was checked earlier, for example before the
    // formula text changed.
    p.editable = editable_->isEnabled() && editable_->isChecked();
    // This restores the "\r\n" line breaks that were removed when the dialog was built.
    p.label = label_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    p.labelX = labelX_->text();
    p.labelY = labelY_->text();
    p.inputX = inputX_->text();
    p.inputY = inputY_->text();
    p.kind = kind_->currentText();
    p.length = length_->text();
    p.decimals = decimals_->text();
    p.alignment = alignment_->currentText();
    p.tag = tag_->text();
    p.reference = reference_->text();
    p.groupDigits = groupDigits_->isChecked();
    p.percent = percent_->isChecked();
    p.inCells = inCells_->isChecked();
    p.column = column_->isChecked();
    p.total = total_->isChecked();
    p.notNegative = notNegative_->isEnabled() && notNegative_->isChecked();
    p.xml = xml_->text();
    return p;
}

// --- "Координаты печати" -------------------------------------------------------------------

class PaperSketch : public QWidget {
public:
    // A 300 ms timer toggles visible_, so the guide line blinks. setGuide sets visible_ to true,
    // so a newly chosen guide appears at once.
    explicit PaperSketch(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("im_Sketch"));
        setFixedSize(120, 160);
        auto *timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("ti_Blink"));
        connect(timer, &QTimer::timeout, this, [this] {
            visible_ = !visible_;
            update();
        });
        timer->start(300);
    }
    void setGuide(int guide) // 0 the left line, 1 the top line
    {
        guide_ = guide;
        visible_ = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // With the fixed 120x160 size, the coloured area is the 92x132 rectangle at (14,14). The
        // first cell sits at (44,54) and is 12x14, and the next two are drawn at x 58 and 72.
        const QRect coloured(14, 14, width() - 28, height() - 28);
        p.fillRect(coloured, QColor(0xFF, 0xF0, 0xD0));
        const QRect cell(coloured.left() + 30, coloured.top() + 40, 12, 14);
        p.drawRect(cell);
        p.drawRect(cell.translated(14, 0));
        p.drawRect(cell.translated(28, 0));
        // In the hidden half of the blink only the guide is skipped; the blank and the cells are
        // always drawn.
        if (!visible_)
            return;
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        // Guide 0 is a horizontal line from the left edge of the coloured area to the cell,
        // showing the "Слева" distance. Guide 1 is a vertical line from the top edge to the cell,
        // showing the "Сверху" distance.
        if (guide_ == 0)
            p.drawLine(coloured.left(), cell.center().y(), cell.left(), cell.center().y());
        else
            p.drawLine(cell.center().x(), coloured.top(), cell.center().x(), cell.top());
    }

private:
    int guide_ = 0;
    bool visible_ = true;
};

PrintCoordinatesDialog::PrintCoordinatesDialog(const QString &designation, const PrintCoordinates &c, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TCoord_f"));
    setWindowTitle(QStringLiteral("Координаты печати ") + designation);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(wrappedLabel(
        QStringLiteral("Данные координаты используются для впечатывания введённых значений в ячейки бланков. Для "
                       "каждого поля (строки, пункта) указывается координата левого верхнего угла первой ячейки. Для "
                       "граф (дополнительных форм) указывается координата левого верхнего угла первой ячейки первой "
                       "строки. Если хотя бы в одной графе дополнительной формы имеется итоговая строка, то координаты "
                       "всех граф считаются как от итоговой строки, даже если её нет."),
        this));
    auto *row = new QHBoxLayout;
    auto *form = new QFormLayout;
    // Both spin boxes accept 0 to 999 with two decimals and a step of 0.5, and they start at the
    // clamped stored value. They install the dialog as their event filter so focus changes are
    // reported to it.
    const auto spin = [this](const QString &name, double value) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(name);
        s->setRange(0, 999);
        s->setDecimals(2);
        s->setSingleStep(0.5);
        // The Russian locale makes the spin boxes show and accept a comma as the decimal
        // separator.
        s->setLocale(QLocale(QLocale::Russian, QLocale::Kazakhstan));
        s->setValue(clampPaperMillimetres(value));
        s->setMaximumWidth(90);
        s->installEventFilter(this);
        return s;
    };
    left_ = spin(QStringLiteral("e_Left"), c.left);
    top_ = spin(QStringLiteral("e_Top"), c.top);
    form->addRow(QStringLiteral("Слева:"), left_);
    form->addRow(QStringLiteral("Сверху:"), top_);
    wrap_ = new QLineEdit(c.wrap, this);
    wrap_->setObjectName(QStringLiteral("e_Per"));
    wrap_->setToolTip(QStringLiteral(
        "\"Переносы\" определяют разбиение длинной текстовой строки на несколько строк при печати (кол-во символов / "
        "гориз. смещение следующей строки, ячеек / отступ вниз следующей строки, мм)"));
    filterLine(wrap_, [](const QString &t) { return recordSafe(t); });
    form->addRow(QStringLiteral("Переносы:"), wrap_);
    row->addLayout(form);
    sketch_ = new PaperSketch(this);
    row->addWidget(sketch_);
    layout->addLayout(row);
    layout->addWidget(wrappedLabel(
        QStringLiteral("Расстояние указывается в миллиметрах от начала цветной области бланка до первой ячейки строки"),
        this));
    QDialogButtonBox *buttons = okCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сохранить"));
    layout->addWidget(buttons);
    // guide_ starts at 0, which is the left line, so the sketch already matches this initial
    // focus.
    left_->setFocus();
}

bool PrintCoordinatesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only the spin boxes that installed this filter are handled, and only for focus in and focus
    // out. Every event is then passed on to QDialog::eventFilter, so none is consumed here.
    auto *spin = qobject_cast<QDoubleSpinBox *>(watched);
    if (spin && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The focused input in the highlight colour, its guide line blinking on the sketch.
        QPalette pal = spin->palette();
        // A focused box gets the palette highlight colour at 180% lightness, and a box losing
        // focus returns to white.
        pal.setColor(QPalette::Base,
                     event->type() == QEvent::FocusIn ? palette().color(QPalette::Highlight).lighter(180) : Qt::white);
        spin->setPalette(pal);
        // Any spin box other than left_ can only be top_, so it gets guide 1.
        if (event->type() == QEvent::FocusIn)
            sketch_->setGuide(spin == left_ ? 0 : 1);
    }
    return QDialog::eventFilter(watched, event);
}

PrintCoordinates PrintCoordinatesDialog::coordinates() const
{
    // The values are clamped and the wrap text is filtered again when read back, not only while
    // editing.
    return {clampPaperMillimetres(left_->value()), clampPaperMillimetres(top_->value()), recordSafe(wrap_->text())};
}

// --- "Примечание к строке/графе" ---------------------------------------------------------

NoteDialog::NoteDialog(const QString &note, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPrim_f"));
    setWindowTitle(QStringLiteral("Примечание к строке/графе"));
    auto *layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(QString(note).remove(QLatin1Char('\r')), this);
    memo_->setObjectName(QStringLiteral("m_Prim"));
    // kNoteLimit is passed as the limit, so filterText also cuts the note at that length after
    // filtering.
    filterText(
        memo_, [](const QString &t) { return recordSafe(t); }, kNoteLimit);
    layout->addWidget(memo_);
    layout->addWidget(okCancelButtons(this));
    resize(420, 240);
}

void NoteDialog::keyPressEvent(QKeyEvent *event)
{
    // Ctrl with Return or Enter closes the note with accept(); every other key goes to QDialog's
    // default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ControlModifier)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString NoteDialog::note() const
{
    // Line breaks go back to "\r\n" before cleanNote is applied.
    return cleanNote(memo_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

// --- "Суммы прошлых кварталов" -------------------------------------------------------------

QString groupedNumber(const QString &stored, int decimals)
{
    // Spaces are removed and a comma is read as a dot. Text that cannot be parsed, or is blank, is
    // returned unchanged.
    bool ok = false;
    const double v = QString(stored).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || stored.trimmed().isEmpty())
        return stored;
    // The absolute value is formatted with the given number of decimals, clamped to 0..15. The
    // sign is added back at the end, so the digit grouping never touches the minus.
    QString text = QString::number(std::abs(v), 'f', std::clamp(decimals, 0, 15));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // A space is inserted every three digits from the right of the whole part. For example, stored
    // "1234.5" with 2 decimals becomes "1234.50", then "1 234", and the result is "1 234,50".
    // Stored "-1234567" with 0 decimals becomes "-1 234 567".
    QString whole = dot < 0 ? text : text.left(dot);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (v < 0 ? QStringLiteral("-") : QString()) + whole +
           (dot < 0 ? QString() : QLatin1Char(',') + text.mid(dot + 1));
}

QString storedNumber(const QString &shown)
{
    // Both ordinary and no-break spaces are removed, and the comma is kept. For example, "1
    // 234,50" becomes "1234,50".
    return QString(shown).remove(QLatin1Char(' ')).remove(QChar(0xA0)).trimmed();
}

EarlierQuartersDialog::EarlierQuartersDialog(const QString &caption, const EarlierQuarters &q, int decimals,
                                             QWidget *parent)
    : QDialog(parent), model_(q), decimals_(decimals)
{
    setObjectName(QStringLiteral("TLastData_f"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *info = new QFormLayout;
    const auto value = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    info->addRow(QStringLiteral("Текущий период:"), value(QStringLiteral("l_Period"), q.periodText()));
    info->addRow(QStringLiteral("Текущая строка:"), value(QStringLiteral("l_Current"), q.currentName));
    info->addRow(QStringLiteral("Строка значений:"), value(QStringLiteral("l_Source"), q.sourceName));
    layout->addLayout(info);
    auto *grid = new QGridLayout;
    auto *validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9 ]{0,20}(,[0-9]{0,15})?")), this);
    // q.quarter counts from 1, so the label for k + 1 == q.quarter is drawn in bold to mark the
    // current quarter.
    for (int k = 0; k < 4; ++k) {
        auto *label = new QLabel(QString::number(k + 1) + QStringLiteral(" кв."), this);
        if (k + 1 == q.quarter) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        auto *e = new QLineEdit(groupedNumber(q.values[static_cast<size_t>(k)], decimals), this);
        e->setObjectName(QStringLiteral("e_Q") + QString::number(k + 1));
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setValidator(validator);
        // A quarter that may not be edited is both read-only and disabled, and quarters() leaves
        // its stored value as it was.
        e->setReadOnly(!q.editable[static_cast<size_t>(k)]);
        e->setEnabled(q.editable[static_cast<size_t>(k)]);
        inputs_[k] = e;
        grid->addWidget(label, 0, k);
        grid->addWidget(e, 1, k);
    }
    layout->addLayout(grid);
    QDialogButtonBox *buttons = okCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Сохранить"));
    layout->addWidget(buttons);
}

EarlierQuarters EarlierQuartersDialog::quarters() const
{
    // Only editable quarters are read back, and they pass through storedNumber even if the user
    // did not touch them. For example, a stored "1234.5" shown with 2 decimals comes back as
    // "1234,50".
    EarlierQuarters q = model_;
    for (int k = 0; k < 4; ++k)
        if (q.editable[static_cast<size_t>(k)])
            q.values[static_cast<size_t>(k)] = storedNumber(inputs_[k]->text());
    return q;
}

} // namespace formia
