// The one main of the window tests.
//   test_widgets --list                  every test function: "<class> <function> offscreen|xcb"
//   test_widgets <class> [QtTest options and functions]
// ctest runs one function per entry (add_tests.cmake.in), so a failure names its class.
#include "widget_test.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace formia::test;

namespace {

// The slots QtTest runs as test functions.
bool isTestFunction(const QMetaMethod &m)
{
    if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private || m.parameterCount() != 0 ||
        m.returnType() != QMetaType::Void)
        return false;
    const QByteArray name = m.name();
    return !name.endsWith("_data") && name != "initTestCase" && name != "cleanupTestCase" && name != "init" &&
           name != "cleanup";
}

void list()
{
    for (const WidgetTestClass &c : widgetTestClasses())
        for (int i = 0; i < c.meta->methodCount(); ++i)
            if (isTestFunction(c.meta->method(i)))
                std::printf("%s %s %s\n", c.name, c.meta->method(i).name().constData(),
                            c.realWindow ? "xcb" : "offscreen");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        list();
        return 0;
    }
    const WidgetTestClass *chosen = nullptr;
    for (const WidgetTestClass &c : widgetTestClasses())
        if (argc >= 2 && std::strcmp(argv[1], c.name) == 0)
            chosen = &c;
    if (!chosen) {
        std::fprintf(stderr, "usage: %s --list | <class> [QtTest arguments]\n", argv[0]);
        return 2;
    }
    if (chosen->realWindow && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("SKIP: no X display");
        return 77;
    }
    if (!chosen->realWindow && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The class name is ours; QtTest gets the program name and the rest.
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    int count = int(args.size());
    args.push_back(nullptr);
    QApplication app(count, args.data());
    if (!chosen->realWindow)
        app.setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN does
    const std::unique_ptr<QObject> test = chosen->make();
    return QTest::qExec(test.get(), count, args.data());
}
