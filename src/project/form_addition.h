#pragma once
// Before a link or an open-form button opens a form that is not in the project, the form has to
// be added to it: which declaration of the catalogue that is, and the texts of the question.
#include <QString>

namespace formia {

class Catalogue;

// The declaration of form number `number` to add: the one of the reporting year, else the newest
// version; -1 when the catalogue has no form of that number.
int declarationToAdd(const Catalogue &cat, int number);

// The question before the addition and its caption; the message when there is no such form.
QString addFormQuestion(const QString &declarationName);
QString addFormCaption(int number);
QString formNotFoundText(int number);

} // namespace formia
