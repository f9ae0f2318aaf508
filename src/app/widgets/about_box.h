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
    // The share of memory in use, "N/A" when it cannot be told.
    static QString memoryLoadText();
    // The processor's name and clock, "Unknown processor" when the system does not say.
    static QString processorText();
};

} // namespace formia
