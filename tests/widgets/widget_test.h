#pragma once
// The window tests are QtTest classes in one program: each class registers itself here, and
// main.cpp runs the class (and the functions) named on its command line.
#include <QDir>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace formia::test {

struct WidgetTestClass {
    const char *name;
    const QMetaObject *meta;
    std::unique_ptr<QObject> (*make)();
    bool realWindow; // runs under the X server; skipped without a display
};

inline std::vector<WidgetTestClass> &widgetTestClasses()
{
    static std::vector<WidgetTestClass> classes;
    return classes;
}

template <class T> bool registerWidgetTest(const char *name, bool realWindow)
{
    widgetTestClasses().push_back(
        {name, &T::staticMetaObject, [] { return std::unique_ptr<QObject>(new T); }, realWindow});
    return true;
}

// FORMIA_SCREENSHOTS is a folder of the build: a test run leaves the checkout as it was.
inline QString screenshotPath(const QString &fileName)
{
    QDir().mkpath(QStringLiteral(FORMIA_SCREENSHOTS));
    return QStringLiteral(FORMIA_SCREENSHOTS "/") + fileName;
}

// <name>.png of the widget as it is drawn now.
inline bool screenshot(QWidget *w, const char *name)
{
    return w->grab().save(screenshotPath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

} // namespace formia::test

#define FORMIA_WIDGET_TEST(Class)                                                                                      \
    static const bool Class##Registered = formia::test::registerWidgetTest<Class>(#Class, false)
#define FORMIA_REAL_WINDOW_TEST(Class)                                                                                 \
    static const bool Class##Registered = formia::test::registerWidgetTest<Class>(#Class, true)
