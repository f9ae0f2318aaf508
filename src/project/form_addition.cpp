/*
 * Picks which catalogue declaration to add for a form number, and builds the Russian texts of the
 * question shown before the addition and of the message shown when the form is missing.
 */
#include "project/form_addition.h"

#include "catalogue/catalogue.h"
#include "engine/value_lists.h"

namespace formia {

int declarationToAdd(const Catalogue &cat, int number)
{
    int chosen = -1;
    const auto &list = cat.declarations();
    for (size_t i = 0; i < list.size(); ++i) {
        const Declaration &d = list[i];
        if (d.number != number)
            continue;
        // The first declaration with the number is taken without comparison; later ones can only
        // replace it by the rule below.
        if (chosen < 0) {
            chosen = static_cast<int>(i);
            continue;
        }
        const Declaration &best = list[static_cast<size_t>(chosen)];
        const bool bestOfYear = normalVersion(best.version) == cat.taxYear();
        // Versions of 10..99 are years written short: compare them as years.
        const bool newer = normalVersion(d.version) > normalVersion(best.version);
        // A declaration of the tax year replaces the chosen one only if the chosen one is not of
        // that year; any other replaces it only if it is newer and the chosen one is not of the
        // year. With normalised versions 2021, 2023, 2024 and tax year 2023: 2021 is taken, 2023
        // replaces it, and 2024 does not.
        if (normalVersion(d.version) == cat.taxYear() ? !bestOfYear : !bestOfYear && newer)
            chosen = static_cast<int>(i);
    }
    return chosen;
}

QString addFormQuestion(const QString &declarationName)
{
    return QStringLiteral("Формы \"") + declarationName + QStringLiteral("\"\r\n") +
           QStringLiteral("нет в списке заполняемых форм.\r\nЗаполнять можно только формы из списка."
                          "\r\n\r\nДобавить эту форму в спиок?");
}

QString addFormCaption(int number)
{
    return QStringLiteral("Открытие формы ") + threeDigits(number);
}

QString formNotFoundText(int number)
{
    return QStringLiteral("Форма ") + threeDigits(number) + QStringLiteral(" не найдена.");
}

} // namespace formia
