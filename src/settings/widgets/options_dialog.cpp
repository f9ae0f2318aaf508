/*
 * Builds the three-tab settings dialog over its own copy of the settings record and the currency
 * list, held in `work_` and `currencies_`. Each control writes straight into one field of `work_`
 * through a pointer or a `this` capture in its signal connection, so the caller reads the result
 * through `config()` and `currencies()` after OK. The `check` helper ties a box to a bool field.
 * The colour swatches keep pointers into `work_` in `swatchFields_`, and the currency combo edits
 * `currencies_` in place. `accept()` adds a typed code that is not listed yet and stores the
 * chosen index before closing. Help opens the page of the tab in front, from the button or from
 * F1.
 */
#include "settings/widgets/options_dialog.h"
#include "platform/help_anchors.h"

#include "platform/widgets/desktop.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace formia {

namespace {

// The record keeps colours as 0x00BBGGRR.
QColor toColor(quint32 bgr)
{
    // The low byte is red, the next is green and the third is blue, and the top byte is ignored.
    // For example, 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 fromColor(const QColor &c)
{
    // This is the inverse of `toColor`, and alpha is dropped. Red 0x99, green 0x66 and blue 0x33
    // pack back to 0x00336699.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace

// `work_` is a value member built from `config`, so every pointer the controls capture points into
// the dialog's own record and never into the caller's.
OptionsDialog::OptionsDialog(const Config &config, const CurrencyList &currencies, const QString &programFolder,
                             QWidget *parent)
    : QDialog(parent), work_(config), currencies_(currencies), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("TOptions_f"));
    setWindowTitle(QStringLiteral("Настройка"));
    auto *layout = new QVBoxLayout(this);
    // The order of the three `addTab` calls fixes which index `helpAnchor` maps to which help
    // anchor, so the two must change together.
    tabs_ = new QTabWidget(this);
    tabs_->addTab(viewPage(), QStringLiteral("Вид"));
    tabs_->addTab(fillingPage(), QStringLiteral("Заполнение"));
    tabs_->addTab(printPage(), QStringLiteral("Печать"));
    layout->addWidget(tabs_, 1);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    QPushButton *help = buttons->addButton(QStringLiteral("Справка"), QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The anchor is looked up when the button is clicked, not when it is connected, so help
    // follows the tab that is current at that moment.
    connect(help, &QPushButton::clicked, this, [this] { openHelp(programFolder_, helpAnchor()); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 clicks the Help button rather than calling `openHelp` itself, so both ways go through the
    // single connection above.
    connect(f1, &QShortcut::activated, help, &QPushButton::click);
    layout->addWidget(buttons);
}

QString OptionsDialog::helpAnchor() const
{
    // The anchors follow the tab order: view, filling, print.
    static constexpr std::string_view anchors[] = {help::OptView, help::OptFilling, help::OptPrint};
    // The clamp maps -1 (no current tab) to the view page, and any index past the third tab to the
    // print page.
    return help::fragment(anchors[std::clamp(tabs_->currentIndex(), 0, 2)]);
}

// Makes a box bound to `*field`. With `inverted` set, the box shows the opposite of the stored
// flag and writes back the opposite of its own state. The field must outlive the box; here every
// field is a member of `work_` inside this dialog, and the dialog owns the boxes.
QCheckBox *OptionsDialog::check(QWidget *parent, const char *name, const char *text, bool *field, bool inverted)
{
    auto *c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    // For example, a field of true with `inverted` true starts unchecked, and ticking the box
    // later stores false.
    c->setChecked(*field != inverted);
    connect(c, &QCheckBox::toggled, this, [field, inverted](bool on) { *field = on != inverted; });
    return c;
}

void OptionsDialog::updateSwatches()
{
    // The swatches show stored colours only while the common scheme is on. Otherwise they are
    // painted in the palette's button colour and disabled, while the stored colours in `work_`
    // stay as they were.
    for (int i = 0; i < 3; ++i) {
        const QColor c = work_.commonColors ? toColor(*swatchFields_[i]) : palette().color(QPalette::Button);
        swatches_[i]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
        swatches_[i]->setEnabled(work_.commonColors);
    }
}

void OptionsDialog::pickColour(QToolButton *swatch, quint32 *field)
{
    // With the common scheme off, the click changes nothing.
    if (!work_.commonColors)
        return;
    // The swatch's tooltip serves as the colour dialog's title.
    const QColor c = QColorDialog::getColor(toColor(*field), this, swatch->toolTip());
    // A cancelled colour dialog returns an invalid colour, so the field and the swatch stay
    // unchanged.
    if (c.isValid()) {
        *field = fromColor(c);
        updateSwatches();
    }
}

QWidget *OptionsDialog::viewPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    // The box is created before the swatches exist, but its toggle is connected to
    // `updateSwatches` only after the loop has filled `swatches_`.
    auto *scheme = check(page, "c_OneColor", "Единая цветовая схема для всех форм", &work_.commonColors);
    v->addWidget(scheme);
    auto *colours = new QHBoxLayout;
    const char *labels[] = {"Светлый цвет:", "Тёмный цвет:", "Цвет выделения:"};
    const char *hints[] = {"Светлый цвет", "Тёмный цвет", "Цвет выделения"};
    quint32 *fields[] = {&work_.lightColor, &work_.darkColor, &work_.selectColor};
    for (int i = 0; i < 3; ++i) {
        colours->addWidget(new QLabel(QString::fromUtf8(labels[i]), page));
        auto *swatch = new QToolButton(page);
        swatch->setObjectName(QStringLiteral("sh_Color%1").arg(i));
        swatch->setToolTip(QString::fromUtf8(hints[i]));
        swatch->setFixedSize(36, 20);
        swatches_[i] = swatch;
        swatchFields_[i] = fields[i];
        // The pointer is read from `swatchFields_[i]` at click time rather than being captured
        // here.
        connect(swatch, &QToolButton::clicked, this, [this, swatch, i] { pickColour(swatch, swatchFields_[i]); });
        colours->addWidget(swatch);
        colours->addSpacing(8);
    }
    colours->addStretch(1);
    v->addLayout(colours);
    // This connection is made after the one inside `check`. When it runs, `work_.commonColors`
    // therefore already holds the new state, so `updateSwatches` paints from it.
    connect(scheme, &QCheckBox::toggled, this, [this] { updateSwatches(); });
    // This is the first paint, which the initial state of the box needs because no toggle has
    // fired yet.
    updateSwatches();
    v->addWidget(check(page, "c_ShowFone", "Отображать фоновую картинку в окнах", &work_.showBackground));
    v->addWidget(check(page, "c_Shade", "Затенять формы при деактивации", &work_.shadeInactive));
    v->addWidget(check(page, "c_FitDop", "Умещать все графы дополнительной формы на одной странице, когда это возможно",
                       &work_.fitDopColumns));
    auto *spacing = new QHBoxLayout;
    spacing->addWidget(
        new QLabel(QStringLiteral("Расстояние между строками граф дополнительных форм (на экране)"), page));
    auto *spin = new QSpinBox(page);
    spin->setObjectName(QStringLiteral("se_DopLines"));
    // A stored spacing outside 10–50 is shown clamped by the spin box. `work_` keeps the stored
    // value until the user changes the spin, because the connection is made after `setValue`.
    spin->setRange(10, 50);
    spin->setValue(work_.dopLineSpacing);
    connect(spin, &QSpinBox::valueChanged, this, [this](int n) { work_.dopLineSpacing = quint8(n); });
    spacing->addWidget(spin);
    spacing->addStretch(1);
    v->addLayout(spacing);
    v->addWidget(check(page, "c_FormCaptions", "Отображать заголовки окон форм", &work_.showFormCaptions));
    auto *point = check(page, "c_XmlPoint", "Разделитель дробной части в XML - точка", &work_.xmlPointSeparator);
    point->setToolTip(QStringLiteral("В данной версии программы недоступно"));
    // The disabled box still shows the stored flag, and the user cannot change it, so
    // `xmlPointSeparator` passes through the dialog unchanged.
    point->setEnabled(false);
    v->addWidget(point);
    v->addStretch(1);
    return page;
}

QWidget *OptionsDialog::fillingPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    // The box is inverted: its text speaks of lower case while the field is `upperCase`, so
    // ticking it clears `upperCase`.
    v->addWidget(check(page, "c_LowerCase",
                       "Отображать содержимое текстовых полей строчными буквами (только на экране)", &work_.upperCase,
                       true));
    v->addWidget(check(page, "c_UseLists", "Использовать списки", &work_.useLists));
    v->addWidget(check(page, "c_CloseDraft", "Закрывать окно при сохранении как черновик", &work_.closeOnDraft));
    v->addWidget(check(page, "c_WarnOOR", "Предупреждать о переполнениях строк", &work_.warnOverflow));
    v->addWidget(check(page, "c_AutoNext", "Автопереход на следующую строку", &work_.autoNextLine));
    v->addWidget(check(page, "c_CursorHome", "При открытии формы, курсор всегда в начало", &work_.cursorToStart));
    v->addWidget(check(page, "c_ConfirmAdd", "Подтверждать добавление открываемых форм в список заполнения",
                       &work_.confirmAddForms));
    v->addWidget(check(page, "c_ShowTips", "Показывать полезные советы при запуске", &work_.showTips));
    auto *scroll = new QGroupBox(QStringLiteral("Автоматическая прокрутка форм"), page);
    auto *sh = new QHBoxLayout(scroll);
    sh->addWidget(check(scroll, "c_ScrollV", "Вертикальная", &work_.autoScrollV));
    sh->addWidget(check(scroll, "c_ScrollH", "Горизонтальная", &work_.autoScrollH));
    sh->addStretch(1);
    v->addWidget(scroll);
    v->addWidget(check(page, "c_ManualRekv", "Реквизиты заполняются вручную", &work_.manualRequisites));

    auto *cur = new QHBoxLayout;
    cur->addWidget(new QLabel(QStringLiteral("Основная валюта:"), page));
    currency_ = new QComboBox(page);
    currency_->setObjectName(QStringLiteral("cb_Valuta"));
    currency_->setEditable(true);
    // Pressing Enter does not put the typed text into the list; codes are added only through
    // `addCurrency` or `accept`.
    currency_->setInsertPolicy(QComboBox::NoInsert);
    currency_->addItems(currencies_.codes());
    // The stored index is clamped into the list. For example, a stored 7 with three codes selects
    // the third code.
    currency_->setCurrentIndex(std::clamp(int(work_.mainCurrency), 0, int(currency_->count()) - 1));
    // Codes are at most three characters long.
    currency_->lineEdit()->setMaxLength(3);
    // Upper-cases the text as it is typed and puts the cursor back where it was. `textEdited`
    // fires only for user edits, so the `setText` here does not trigger this handler again.
    connect(currency_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = currency_->lineEdit()->cursorPosition();
        currency_->lineEdit()->setText(t.toUpper());
        currency_->lineEdit()->setCursorPosition(pos);
    });
    cur->addWidget(currency_);
    auto *add = new QPushButton(QStringLiteral("Добавить в список"), page);
    auto *del = new QPushButton(QStringLiteral("Удалить из списка"), page);
    connect(add, &QPushButton::clicked, this, [this] { addCurrency(); });
    connect(del, &QPushButton::clicked, this, [this] { removeCurrency(); });
    cur->addWidget(add);
    cur->addWidget(del);
    cur->addStretch(1);
    v->addLayout(cur);
    v->addWidget(check(page, "c_Autoload", "Автозагрузка последнего проекта", &work_.autoloadLast));
    v->addWidget(check(page, "c_XmlOneExt", "Экспорт в XML с одним расширением (*.efn)", &work_.xmlSingleExt));
    v->addWidget(check(page, "c_ClearImport", "Очищать форму перед импортом всех граф", &work_.clearBeforeImport));
    v->addStretch(1);
    return page;
}

bool OptionsDialog::addCurrency()
{
    // The text is trimmed and upper-cased here. Whether the code is taken, and at what position,
    // is decided by `CurrencyList::add`.
    const QString code = currency_->currentText().trimmed().toUpper();
    if (!currencies_.add(code))
        return false;
    // The combo is refilled from the list rather than having one item inserted, so its order
    // always follows the order of `currencies_`.
    currency_->clear();
    currency_->addItems(currencies_.codes());
    // Selects the new code at the index the list reports for it.
    currency_->setCurrentIndex(currencies_.indexOf(code));
    return true;
}

bool OptionsDialog::removeCurrency()
{
    const QString code = currency_->currentText().trimmed().toUpper();
    if (!currencies_.remove(code))
        return false;
    currency_->clear();
    currency_->addItems(currencies_.codes());
    // After a removal, the first remaining code is selected.
    currency_->setCurrentIndex(0);
    return true;
}

QWidget *OptionsDialog::printPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *warning = new QLabel(QStringLiteral("Установка не верных значений следующих параметров печати может привести "
                                              "к не корректной печати информации."),
                               page);
    warning->setWordWrap(true);
    v->addWidget(warning);

    auto *font = new QGroupBox(QStringLiteral("Шрифт"), page);
    auto *fl = new QHBoxLayout(font);
    // TrueType faces that can write Cyrillic; the stored name stays as stored even when the face is
    // only present through a substitute.
    auto *name = new QComboBox(font);
    name->setObjectName(QStringLiteral("cb_FontName"));
    name->setEditable(true);
    // Offers only families that can write Cyrillic, are smoothly scalable and are not private.
    for (const QString &family : QFontDatabase::families(QFontDatabase::Cyrillic))
        if (QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isPrivateFamily(family))
            name->addItem(family);
    // A stored name that is not among the offered families is inserted at the top, so it stays
    // selected and is not replaced by the first family.
    if (name->findText(work_.printFontName) < 0)
        name->insertItem(0, work_.printFontName);
    name->setCurrentText(work_.printFontName);
    // Blank or whitespace-only text is ignored, so emptying the box keeps the last non-empty name
    // in `work_`.
    connect(name, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!t.trimmed().isEmpty())
            work_.printFontName = t.trimmed();
    });
    fl->addWidget(name, 1);
    auto *size = new QComboBox(font);
    size->setObjectName(QStringLiteral("cb_FontSize"));
    for (int s : {5, 6, 7, 8, 9, 10, 12, 14})
        size->addItem(QString::number(s), s);
    // `findData` returns -1 for a size that is not offered, and `max` turns that into the first
    // entry, 5. As with the spin boxes, `work_` keeps the stored size until the user picks another
    // one.
    size->setCurrentIndex(std::max(0, size->findData(int(work_.printFontSize))));
    connect(size, &QComboBox::currentIndexChanged, this,
            [this, size](int) { work_.printFontSize = quint8(size->currentData().toInt()); });
    fl->addWidget(size);
    auto *black = new QRadioButton(QStringLiteral("Чёрный"), font);
    auto *blue = new QRadioButton(QStringLiteral("Синий"), font);
    black->setChecked(work_.printBlack);
    // The two radio buttons share a parent and so exclude each other. Only Black's toggle is
    // connected: choosing Blue unchecks Black, which stores false.
    blue->setChecked(!work_.printBlack);
    connect(black, &QRadioButton::toggled, this, [this](bool on) { work_.printBlack = on; });
    fl->addWidget(black);
    fl->addWidget(blue);
    v->addWidget(font);
    v->addWidget(check(page, "c_PrintDate", "Печатать дату подачи декларации (расчёта, ...)", &work_.printSubmitDate));

    v->addWidget(new QLabel(QStringLiteral("Папка выгрузки файлов при \"печати в файл\":"), page));
    auto *folder = new QLineEdit(work_.printToFileFolder, page);
    folder->setObjectName(QStringLiteral("e_PrintFolder"));
    connect(folder, &QLineEdit::textChanged, this,
            [this](const QString &t) { work_.printToFileFolder = t.isEmpty() || t.endsWith(u'/') ? t : t + u'/'; });
    v->addWidget(folder);

    auto *more = new QPushButton(QStringLiteral("Дополнительно >>"), page);
    more->setCheckable(true);
    v->addWidget(more, 0, Qt::AlignLeft);
    auto *extra = new QWidget(page);
    auto *form = new QFormLayout(extra);
    // The lambda captures `extra` and `form` by reference and is used only inside this function.
    auto spin = [&](const char *label, double *field) {
        auto *s = new QDoubleSpinBox(extra);
        // The program's own decimal separator is ",".
        s->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        s->setDecimals(3);
        s->setSingleStep(0.5);
        // The box allows 0.5 to 50 in steps of 0.5, with three decimals. As with the other spins,
        // an out-of-range stored value is written back only after the user makes a change.
        s->setRange(0.5, 50);
        s->setValue(*field);
        connect(s, &QDoubleSpinBox::valueChanged, this, [field](double x) { *field = x; });
        form->addRow(QString::fromUtf8(label), s);
    };
    spin("Ширина ячейки:", &work_.cellWidth);
    spin("Высота ячейки:", &work_.cellHeight);
    spin("Расстояние между ячейками:", &work_.cellDistance);
    form->addRow(check(extra, "c_NonPrintable", "Учитывать непечатаемые области принтера", &work_.useNonPrintable));
    // These settings stay hidden until "Дополнительно >>" is checked; each toggle of that button
    // shows or hides them.
    extra->setVisible(false);
    connect(more, &QPushButton::toggled, extra, &QWidget::setVisible);
    v->addWidget(extra);
    v->addStretch(1);
    return page;
}

void OptionsDialog::accept()
{
    // A typed code that is not listed yet is added and selected.
    const QString typed = currency_->currentText().trimmed().toUpper();
    // Only a code that passes `isValidCode` and is not listed yet is added. `addCurrency` reads
    // the same combo text, so it adds and selects exactly this code.
    if (CurrencyList::isValidCode(typed) && currencies_.indexOf(typed) < 0)
        addCurrency();
    // If the combo text is not in the list, the index is -1 and the first currency, index 0, is
    // stored.
    const int index = currencies_.indexOf(currency_->currentText());
    work_.mainCurrency = qint16(index < 0 ? 0 : index);
    QDialog::accept();
}

} // namespace formia
