/*
 * Builds the on-screen blank of one form page from its field definitions, and finds the page image
 * file and the panel sizes of a page. drawBlank either lays the official page picture under the
 * inputs and stops, or walks the page's fields in order and gives each one of three shapes: a free
 * text or section band when the field has no line number, a boxed heading for a table column, or
 * an item made of a number box, a bar, its text and a line letter, with a "%" after a percent
 * input. The object names it gives (ePunkt_, lPunkt_, lLetter_, shaG_, lRazdel_) are how
 * FormGuidance::mark and decoratePanel find these labels later, so names and keys must stay in
 * step on both sides.
 */
#include "engine/widgets/form_blank.h"

#include "catalogue/catalogue.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"
#include "print/package_page.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>

namespace formia {

namespace {

// Pads to at least two digits, so 7 gives "07"; a wider number is not cut, so 123 stays "123".
QString num2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Pads to at least three digits, so 5 gives "005".
QString num3(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// Returns the record's list of page widths or heights; an additional form with a valid index takes
// its own list, otherwise an appendix with a valid index does, and any other form gets an empty
// list.
QString pageList(const FormState &form, bool widths)
{
    const Catalogue &cat = form.context.cat();
    if (form.id.kind == FormKind::Additional && form.additionalIndex >= 0) {
        const AdditionalForm &d = cat.additionalForms(form.id.declaration)[static_cast<size_t>(form.additionalIndex)];
        return widths ? d.pageWidths : d.pageHeights;
    }
    if (form.appendixIndex >= 0) {
        const Appendix &p = cat.appendices(form.id.declaration)[static_cast<size_t>(form.appendixIndex)];
        return widths ? p.pageWidths : p.pageHeights;
    }
    return {};
}

// With autoFill false the palette's Window colour is not painted, so only the text colour shows
// over the panel.
void colourise(QWidget *w, QColor back, QColor fore, bool autoFill = true)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, fore);
    w->setPalette(pal);
    w->setAutoFillBackground(autoFill);
}

// An item text stops short of its own input when the input sits to its right.
void clipBefore(QLabel *l, const FormState &form, int pos)
{
    // adjustSize comes first so the width compared below is the text's natural width. Example:
    // label at x=100 with width 300 and an input at x=250 that overlaps it vertically gives room
    // 146, so the label is cut to 146; room never goes below 10.
    l->adjustSize();
    const int in = form.inputOf(pos);
    if (in < 0)
        return;
    const InputControl &c = form.inputs[static_cast<size_t>(in)];
    const int room = c.x - l->x() - 4;
    if (c.x > l->x() && room < l->width() && c.y < l->y() + l->height() && c.y + c.h > l->y())
        l->resize(std::max(room, 10), l->height());
}

// Every blank label gets tag -1 and keeps its default size until the caller resizes it.
QLabel *label(QWidget *panel, const QString &name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, panel);
    l->setObjectName(name);
    l->setProperty("tag", -1);
    l->move(x, y);
    return l;
}

// Roman numerals I..XIX, anything starting with XX, Latin capitals; digits for columns.
bool isLineLetter(const QString &bs, bool column)
{
    // Examples: "XIV" and "XX3" match the pattern, "B" passes as one capital, and "5" passes only
    // for a column.
    if (bs.isEmpty())
        return false;
    if (column && bs.size() == 1 && bs[0] >= u'1' && bs[0] <= u'9')
        return true;
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression roman(QStringLiteral("^(X?(IX|IV|V?I{0,3})|XX.*)$"));
    if (roman.match(bs).hasMatch())
        return true;
    return bs.size() == 1 && bs[0] >= u'A' && bs[0] <= u'Z';
}

// The title comes only from an appendix; any other form starts from an empty title.
QString headerText(const FormState &form)
{
    const Catalogue &cat = form.context.cat();
    QString title;
    if (form.appendixIndex >= 0)
        title = cat.appendices(form.id.declaration)[static_cast<size_t>(form.appendixIndex)].name;
    // A leading underscore of the record name is not part of the shown title.
    title.replace(QStringLiteral("  "), QStringLiteral(" "));
    if (title.startsWith(QLatin1Char('_')))
        title.remove(0, 1);
    if (form.id.kind == FormKind::Page)
        return title;
    // Example: declaration 101, appendix 2 gives "101.02".
    const QString number = num3(form.id.declaration) + QLatin1Char('.') + num2(form.id.appendix);
    // Declarations below 10 put the upper-cased title on the first line and the line key on the
    // second.
    if (form.id.declaration < 10)
        return title.toUpper() + QStringLiteral("\r\n") + form.id.lineKey;
    QString text = QStringLiteral("ДОПОЛНИТЕЛЬНАЯ ФОРМА");
    // A key holding "000" names the whole form. Any other key is read as a slash list: "010/020"
    // becomes "010, 020", and a key of at most 10 characters takes the singular wording.
    if (form.id.lineKey.contains(QStringLiteral("000"))) {
        text += QStringLiteral(" к форме ") + number;
    } else {
        QString lines = form.id.lineKey;
        lines.replace(QLatin1Char('/'), QStringLiteral(", "));
        text += (form.id.lineKey.size() <= 10 ? QStringLiteral(" к строке ") : QStringLiteral(" к строкам ")) + lines;
    }
    // Reaching this point relies on additionalIndex being a valid index into the declaration's
    // additional forms.
    const AdditionalForm &dop = cat.additionalForms(form.id.declaration)[static_cast<size_t>(form.additionalIndex)];
    // Declarations ending in 1 name a report or calculation: a title whose first six characters
    // hold "ОТЧЁТ" takes the report wording, any other title the calculation wording.
    if (form.id.declaration % 10 == 1) {
        if (dop.titledAsAppendix)
            return QStringLiteral("Приложение к Расчёту ") + number;
        text += (title.left(6).contains(QStringLiteral("ОТЧЁТ")) ? QStringLiteral(" отчёта ")
                                                                 : QStringLiteral(" расчёта ")) +
                number;
    } else {
        if (dop.titledAsAppendix)
            return QStringLiteral("Приложение ") +
                   (form.id.appendix > 0 ? QString::number(form.id.appendix) : QString()) +
                   QStringLiteral(" к Декларации");
        text += QStringLiteral(" приложения ") + number;
    }
    return text + QStringLiteral("\r\n") + title;
}

} // namespace

// Empty when the form has no declaration or the file is absent. Example: appendix 3, page 2 gives
// "03-2.gif"; an additional form with key "010/020" gives "03.010,020-2.gif", under
// root/Data/FImages/<tax year>/ and then the form folder with the forms-directory prefix cut off.
QString pageImageFile(const FormState &form, int page)
{
    const Catalogue &cat = form.context.cat();
    if (form.declarationIndex < 0)
        return {};
    const Declaration &dec = cat.declarations()[static_cast<size_t>(form.declarationIndex)];
    const QString relative = cat.formFolder(dec.number, dec.version).mid(cat.names().formsDir.size());
    QString file;
    if (form.id.kind == FormKind::Additional) {
        QString key = form.id.lineKey;
        key.replace(QLatin1Char('/'), QLatin1Char(','));
        file = QStringLiteral("%1.%2-%3.gif").arg(num2(form.id.appendix), key).arg(page);
    } else {
        file = QStringLiteral("%1-%2.gif").arg(num2(form.id.appendix)).arg(page);
    }
    const QString path = cat.root() + QStringLiteral("/Data/FImages/%1/").arg(cat.taxYear()) + relative + file;
    return QFile::exists(path) ? path : QString();
}

// listElementFromOne counts pages from 1, and toInt of a missing entry gives 0.
int pagePanelWidth(const FormState &form, int page)
{
    return Catalogue::listElementFromOne(pageList(form, true), page).toInt();
}

int pagePanelHeight(const FormState &form, int page)
{
    return Catalogue::listElementFromOne(pageList(form, false), page).toInt();
}

void drawBlank(QWidget *panel, const FormState &form, int page, QColor formColor, QColor textColor)
{
    // A form imported from a package shows its official page, which holds every text and box;
    // its inputs sit at the page's own positions over it.
    if (const QString image = pageImageFile(form, page); !image.isEmpty()) {
        // If the picture cannot be loaded the pixmap is null, and the blank is drawn from the
        // field definitions instead.
        const QPixmap official(screenBlankPath(image));
        if (!official.isNull()) {
            auto *blank = new QLabel(panel);
            blank->setObjectName(QStringLiteral("imBlank_") + QString::number(page));
            blank->setProperty("tag", -1);
            blank->setPixmap(official);
            blank->setGeometry(0, 0, official.width(), official.height());
            // lower() puts the picture below the inputs already placed on the panel; the early
            // return skips every drawn label.
            blank->lower();
            return;
        }
    }
    const int panelW = panel->width();
    const bool header = page == 1;
    if (header) {
        // Removing '\r' turns each "\r\n" of headerText into a single line break.
        const QString text = headerText(form).remove(QLatin1Char('\r'));
        QLabel *h = label(panel, QStringLiteral("lHeader_") + QString::number(page), text, 0, 2);
        // 14 pt is used only for a one-line page header of a declaration below 10; every other
        // header is 12 pt.
        QFont font(QStringLiteral("Arial"),
                   form.id.declaration < 10 && form.id.kind == FormKind::Page && !text.contains(u'\n') ? 14 : 12);
        font.setBold(true);
        h->setFont(font);
        h->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        h->setWordWrap(true);
        // The height is what the wrapped text needs at the full panel width (at least 20), plus 7
        // for appendices above 0 or 12 otherwise.
        h->resize(panelW, std::max(h->heightForWidth(panelW), 20) + (form.id.appendix > 0 ? 7 : 12));
        colourise(h, formColor, Qt::black, false);
    }

    const std::vector<FieldDef> &list = form.fields();
    // Declarations above 1000 are numbered without the 1000: declaration 1101, appendix 2 gives
    // "101.02".
    const QString formNumber = num3(form.id.declaration > 1000 ? form.id.declaration - 1000 : form.id.declaration) +
                               QLatin1Char('.') + num2(form.id.appendix);
    for (int pos = 0; pos < static_cast<int>(list.size()); ++pos) {
        const FieldDef &f = list[static_cast<size_t>(pos)];
        if (f.page != page || !form.ownsField(f))
            continue;
        const FieldTag tag = f.tag;
        // Requisite fields with part 0 and the date fields have no label on the blank, except on
        // declaration 328.
        if (((tag >= FieldTag::RequisitePerson1 && tag <= FieldTag::RequisiteRepresentativeRnn &&
              f.requisitePart() == 0) ||
             (tag >= FieldTag::FilingDate && tag <= FieldTag::LastDateRequisite)) &&
            form.id.declaration != 328)
            continue;
        if (tag == FieldTag::TaxAuthority && f.lineNo.isEmpty() && f.letter.isEmpty())
            continue;
        // A table column heading is a column field whose line is "g".
        const bool column = f.isColumn && f.lineNo == QLatin1String("g");
        // Example: line "01" with no letter on page 2 gives key "01_" and suffix "2", so the names
        // end in "01_2"; three-character lines get no page suffix.
        const QString key = f.lineNo + QLatin1Char('_') + f.letter;
        const QString pageSuffix = f.lineNo.size() < 3 ? QString::number(page) : QString();
        QString text = f.label;
        text.remove(QLatin1Char('\r'));

        // A field with no line number that is not a column is either free text at its own position
        // (labelX > 0) or a full-width section band.
        if (f.lineNo.isEmpty() && !column) {
            if (text.isEmpty() && f.labelX > 0)
                continue;
            if (f.labelX > 0) {
                QLabel *l = label(panel, QStringLiteral("l_") + QString::number(pos), text, f.labelX, f.labelY);
                QFont font(QStringLiteral("Arial"), 9);
                font.setBold(f.bold);
                l->setFont(font);
                colourise(l, formColor, textColor, false);
                l->adjustSize();
            } else {
                // Only declarations 10 to 1000 put the section prefix before a band text that
                // lacks it.
                if (form.id.declaration >= 10 && form.id.declaration <= 1000 && !text.isEmpty() &&
                    !text.startsWith(QStringLiteral("Раздел")))
                    text = QStringLiteral("Раздел. ") + text;
                QLabel *l = label(panel, QStringLiteral("lRazdel_") + QString::number(pos),
                                  text.isEmpty() ? QStringLiteral(" ") : text, 0, f.labelY);
                QFont font(QStringLiteral("Arial"), 10);
                // Bands invert the bold flag: bold unless the field asks for bold.
                font.setBold(!f.bold);
                l->setFont(font);
                l->setAlignment(Qt::AlignCenter);
                // An empty band is a 1-pixel rule; otherwise inputWidth, when set, serves as the
                // band's height, with 18 as the default.
                l->resize(panelW, text.isEmpty() ? 1 : (f.inputWidth > 0 ? f.inputWidth : 18));
                colourise(l, textColor, formColor);
            }
            continue;
        }

        if (column) {
            if (text.isEmpty())
                continue;
            const int in = form.inputOf(pos);
            // Without an input the width is estimated as 8 per character plus 10, e.g. length 4
            // gives 42.
            const int inputW = in >= 0 ? form.inputs[static_cast<size_t>(in)].w : 8 * f.length + 10;
            int w = f.labelWidth > 0 ? f.labelWidth : inputW - 15;
            // The heading of a narrow column (one character) would be a sliver: it takes the room
            // up to the next column's heading, as much as its text needs.
            if (f.labelWidth <= 0) {
                const int needed = QFontMetrics(QFont(QStringLiteral("Arial Narrow"), 8)).horizontalAdvance(text) + 6;
                int next = -1;
                for (const FieldDef &o : list)
                    if (o.page == page && o.isColumn && o.lineNo == f.lineNo && o.labelX > f.labelX &&
                        (next < 0 || o.labelX < next) && form.ownsField(o))
                        next = o.labelX;
                // A too-narrow heading grows towards the width its text needs, but stops 2 pixels
                // short of the next heading. Example: w=5, needed 40, gap 30 gives min(40, 28) =
                // 28.
                if (next > 0 && w < needed)
                    w = std::max(w, std::min(needed, next - f.labelX - 2));
            }
            // A negative width (input narrower than 15 with no label width) leaves the column
            // without a heading.
            if (w < 0)
                continue;
            const bool numbering = text.trimmed() == QStringLiteral("№");
            // Only the "№" heading and letter-A headings carry the page in their name;
            // FormGuidance::mark tries the plain name first and then the one with the page.
            const QString name =
                QStringLiteral("shaG_") + key +
                (numbering || f.letter == QLatin1String("A") ? QLatin1Char('_') + QString::number(page) : QString());
            QLabel *l = label(panel, name, text, f.labelX + 15, f.labelY);
            const int lines = static_cast<int>(text.count(u'\n')) + 1;
            // Multi-line plain text uses 7 pt and other text 8 pt; either drops to 6 pt when the
            // text is wider than w − 4.
            QFont font(QStringLiteral("Arial Narrow"), lines > 1 && !f.bold ? 7 : 8);
            if (QFontMetrics(font).horizontalAdvance(text) > w - 4)
                font.setPointSize(6);
            l->setFont(font);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignCenter);
            l->setFrameShape(QFrame::Box);
            // Example: two lines give 12·2 + 16 = 40 pixels; a single line gives 19.
            l->resize(w, lines > 1 ? 12 * lines + 16 : 19);
            const bool numbered = f.letter.size() == 1 && f.letter[0].isDigit();
            QColor back = numbered ? formColor : QColor(Qt::white);
            QColor fore = numbering ? QColor(Qt::black) : textColor;
            // A percent label brightens textColor by 4/3 per channel, capped at 255: red 150
            // becomes 200 and 200 becomes 255.
            if (f.percent && f.fieldKind == FieldKind::Label) {
                back = QColor(std::min(255, int(textColor.red() * 1.3333334)),
                              std::min(255, int(textColor.green() * 1.3333334)),
                              std::min(255, int(textColor.blue() * 1.3333334)));
                fore = Qt::white;
            }
            colourise(l, back, fore);
            // The column letter sits directly under its heading and has the same width.
            if (!f.letter.isEmpty() && isLineLetter(f.letter, true)) {
                QLabel *letter =
                    label(panel, QStringLiteral("lLetter_") + key, f.letter, f.labelX + 15, f.labelY + l->height());
                QFont lf(QStringLiteral("Arial"), 8);
                lf.setBold(true);
                letter->setFont(lf);
                letter->setAlignment(Qt::AlignCenter);
                letter->resize(w, 14);
                colourise(letter, textColor, formColor);
            }
            continue;
        }

        // An item of the form: number box, bar and text.
        const bool sheetField = isSheetNumber(tag) || tag == FieldTag::SheetCount;
        // A number box is drawn for lines of up to three characters with no letter, and for the
        // sheet fields.
        if ((f.lineNo.size() <= 3 && f.letter.isEmpty()) || sheetField) {
            QString number = f.lineNo;
            // Width is 11 + 4 per character ("1" gives 15, "12" gives 19); a three-character line
            // is shown with the form number in front, e.g. "101.02.010", in a box 63 wide.
            int w = 11 + 4 * static_cast<int>(f.lineNo.size());
            if (f.lineNo.size() == 3) {
                number = formNumber + QLatin1Char('.') + f.lineNo;
                w = 63;
            }
            QLabel *box = label(panel, QStringLiteral("ePunkt_") + key + pageSuffix, number, f.labelX, f.labelY);
            box->setAlignment(Qt::AlignCenter);
            box->setFrameShape(QFrame::Box);
            box->resize(w, 19);
            colourise(box, Qt::white, Qt::black);
            QPalette pal = box->palette();
            pal.setColor(QPalette::WindowText, Qt::black);
            box->setPalette(pal);
            // A 3-pixel bar in textColor joins the box to its text.
            QLabel *bar =
                label(panel, QStringLiteral("lBar_") + QString::number(pos), QString(), f.labelX + w, f.labelY);
            bar->resize(3, 19);
            colourise(bar, textColor, textColor);
            if (!text.isEmpty()) {
                // Two-line item text is raised 3 pixels; one-line text is lowered 2 pixels to line
                // up with the box.
                const int dy = text.contains(u'\n') ? -3 : 2;
                QLabel *l =
                    label(panel, QStringLiteral("lPunkt_") + key + pageSuffix, text, f.labelX + w + 7, f.labelY + dy);
                QFont font(QStringLiteral("Arial"), 9);
                font.setBold(f.bold);
                l->setFont(font);
                colourise(l, formColor, textColor, false);
                clipBefore(l, form, pos);
            }
        } else if (!text.isEmpty() && f.labelX > 0) {
            QLabel *l = label(panel, QStringLiteral("lPunkt_") + key + pageSuffix, text, f.labelX, f.labelY + 2);
            QFont font(QStringLiteral("Arial"), 9);
            font.setBold(f.bold);
            l->setFont(font);
            colourise(l, formColor, textColor, false);
            clipBefore(l, form, pos);
        }
        // Letters of label-kind fields are not drawn. The letter sits left of the input, 8 pixels
        // further for each character beyond two: "XIV" gives x − 25 and width 23.
        if (isLineLetter(f.letter, false) && f.fieldKind != FieldKind::Label) {
            const int in = form.inputOf(pos);
            // Uses the input's actual position when the field has one, otherwise the field's own
            // input coordinates.
            const int x = in >= 0 ? form.inputs[static_cast<size_t>(in)].x : f.inputX;
            const int y = in >= 0 ? form.inputs[static_cast<size_t>(in)].y : f.inputY;
            int extra = f.letter.size() > 2 ? 8 * (static_cast<int>(f.letter.size()) - 2) : 0;
            QLabel *letter =
                label(panel, QStringLiteral("lLetter_") + key + pageSuffix, f.letter, x - 17 - extra, y + 1);
            QFont lf(QStringLiteral("Arial"), 9);
            lf.setBold(true);
            letter->setFont(lf);
            letter->setAlignment(Qt::AlignCenter);
            letter->resize(15 + extra, 19);
            colourise(letter, textColor, formColor);
        }
        // The "%" goes 3 pixels right of the input, so it is drawn only when the field has one.
        if (f.percent && f.fieldKind != FieldKind::Label) {
            const int in = form.inputOf(pos);
            if (in >= 0) {
                const InputControl &c = form.inputs[static_cast<size_t>(in)];
                QLabel *pct = label(panel, QStringLiteral("lProc_") + QString::number(pos), QStringLiteral("%"),
                                    c.x + c.w + 3, c.y + 2);
                colourise(pct, formColor, textColor, false);
            }
        }
    }
}

} // namespace formia
