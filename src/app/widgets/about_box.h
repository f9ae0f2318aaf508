#pragma once
// "О программе Formia": build, support contacts and a few facts about the machine.
#include <QDate>
#include <QDialog>

namespace formia {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const QString &programFolder, const QDate &programDate, QWidget *parent = nullptr);
    // Total physical memory in megabytes minus 1, as "N MB"; "N/A" when unknown.
    static QString memoryText();
};

} // namespace formia
