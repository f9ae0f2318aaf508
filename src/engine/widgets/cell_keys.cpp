/*
 * Decides for each typed character whether a cell input takes it, takes a replacement, refuses it
 * with a message, drops it silently, or asks for the reference picker. filterKey finds the input
 * and its field definition, then checks in order: control keys and missing fields, locked inputs,
 * dates, check and mark boxes, number fields, and finally free text. The returned KeyVerdict
 * carries the character that should actually be typed.
 */
#include "engine/widgets/cell_keys.h"

#include "catalogue/field_def.h"
#include "engine/cell_entry.h"
#include "engine/engine_context.h"
#include "engine/form_state.h"

namespace formia {

namespace {

bool isControl(QChar ch)
{
    return ch == u'\b' || ch == u'\r' || ch == u'\n' || ch == QChar(0x1b);
}

bool isCyrillic(QChar ch)
{
    return ch.unicode() >= 0x0400 && ch.unicode() <= 0x04FF;
}

bool isLatin(QChar ch)
{
    return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

bool numberChar(QChar ch)
{
    return ch.isDigit() || QStringLiteral("()*+,-/").contains(ch);
}

KeyVerdict refuse(const QString &message)
{
    KeyVerdict v;
    v.accept = false;
    v.message = message;
    return v;
}

const QString kOnlyDigits = QStringLiteral("В данную ячейку можно вводить только цифры");

} // namespace

KeyVerdict filterKey(const FormState &form, int input, QChar ch, const QString &before)
{
    KeyVerdict v;
    v.ch = ch;
    // An invalid input index, a missing field or a control key returns the default verdict with ch
    // unchanged.
    if (input < 0 || input >= static_cast<int>(form.inputs.size()))
        return v;
    const InputControl &in = form.inputs[static_cast<size_t>(input)];
    const FieldDef *f = form.field(in.fieldPos);
    if (!f || isControl(ch))
        return v;
    // A read-only, non-tab-stop or disabled input refuses every key before its kind is checked.
    if (in.readOnly || !in.tabStop || !in.enabled)
        return refuse(readOnlyMessage(form, input));
    const FieldKind kind = f->fieldKind;

    if (in.kind == InputKind::Date) {
        // The dots of the date mask are typed over, so "." passes as well.
        if (ch.isDigit() || ch == u',' || ch == u'-' || ch == u'.')
            return v;
        return refuse(QStringLiteral("В данную ячейку можно вводить только дату (цифрами)"));
    }
    if (in.kind == InputKind::Check || in.kind == InputKind::Mark) {
        if (ch == u' ')
            return v;
        return refuse(QStringLiteral(
            "Чтобы отметить или снять отметку с ячейки нажмите клавишу <Пробел> или щёлкните по ней мышью"));
    }
    if (kind == FieldKind::Number) {
        // With decimals, a space, a dot or any of the listed characters becomes a comma. For
        // example, typing "." gives "," and it is accepted.
        if (f->decimals > 0) {
            static const QString toComma = QStringLiteral(" ./<>БЮбю");
            if (toComma.contains(ch))
                v.ch = u',';
            if (numberChar(v.ch))
                return v;
            return refuse(kOnlyDigits);
        }
        if (ch == u'.')
            v.ch = u',';
        // In a field whose reference binding contains "/", any key other than a digit opens the
        // picker instead of being typed.
        if (f->referenceBinding.contains(QLatin1Char('/')) && !v.ch.isDigit()) {
            v.accept = false;
            v.openPicker = true;
            return v;
        }
        // An Rnn field, or a field of length 1, takes digits only, without signs or a comma.
        if (f->tag == FieldTag::Rnn || f->length == 1)
            return v.ch.isDigit() ? v : refuse(kOnlyDigits);
        if (numberChar(v.ch))
            return v;
        return refuse(kOnlyDigits);
    }
    // Free text.
    if (QStringLiteral("%+/@|").contains(ch)) {
        // These characters are refused silently, with no message.
        v.accept = false;
        return v;
    }
    if (f->tag == FieldTag::Currency) {
        // A currency field takes Latin letters in upper case. A Cyrillic letter opens the picker,
        // and any other key is refused without a message.
        if (!isLatin(ch)) {
            v.accept = false;
            v.openPicker = isCyrillic(ch);
            return v;
        }
        v.ch = ch.toUpper();
        return v;
    }
    if (f->referenceBinding.contains(QLatin1Char('/')) && isCyrillic(ch)) {
        v.accept = false;
        v.openPicker = true;
        return v;
    }
    // Unless the form setting forces upper case, a non-unicode input capitalises a letter that
    // starts the text or follows a space, a quote or a dot.
    if (form.context.formSettings.upperCase) {
        v.ch = ch.toUpper();
    } else if (!in.unicode && ch.isLetter()) {
        const QChar prev = before.isEmpty() ? QChar() : before.back();
        if (before.isEmpty() || prev == u' ' || prev == u'"' || prev == u'.')
            v.ch = ch.toUpper();
    }
    return v;
}

} // namespace formia
