// formia-cli catalogue on a program folder written by the catalogue writers.
#include "catalogue/catalogue.h"
#include "catalogue/codec.h"
#include "catalogue/codec_key.h"
#include "support/records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace formia;
using namespace formia::test;

namespace {

class CatalogueCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        cli = QStringLiteral(FORMIA_DIST) + QStringLiteral("/formia-cli");
        if (!QFileInfo::exists(cli))
            GTEST_SKIP() << "formia-cli is not built";
        setKeyMaterial(defaultKeyMaterial());
        root = dir.path();
        auto c = std::make_unique<Catalogue>();
        c->setRoot(root);
        c->setTaxYear(2015);
        c->setNames(ownYearNames(2015));
        c->groups() = {{1, QStringLiteral("Декларации"), {}}, {2, QStringLiteral("Налоговые заявления"), {}}};
        Declaration d = makeDeclaration(100, 2015, "ФНО 100");
        d.groupNumber = 1;
        d.info = QStringLiteral("Две\r\nстроки");
        Declaration app = makeDeclaration(1001, 0, "Заявление");
        app.groupNumber = 2;
        c->declarations() = {d, app};
        FieldDef f = makeField("001", "A", "N", 0);
        f.formula = QStringLiteral("100.00.002A*2");
        f.paperX = 12.5;
        FieldDef g = f;
        g.lineKey = QStringLiteral("005/006");
        g.lineNo = QStringLiteral("g");
        g.letter = QStringLiteral("C");
        g.isColumn = true;
        g.perSheet = true;
        c->fieldDefs(FormKind::Page, 100, 0) = {f};
        c->fieldDefs(FormKind::Additional, 100, 2) = {g};
        lines = {fieldDefLine(FormKind::Page, 0, f), fieldDefLine(FormKind::Additional, 2, g)};
        ASSERT_TRUE(c->saveGroups() && c->saveDeclarations() && c->saveFieldDefs(FormKind::Page, 100, 2015) &&
                    c->saveFieldDefs(FormKind::Additional, 100, 2015));
    }

    QString run(const QStringList &args, int *rc = nullptr)
    {
        QProcess p;
        p.start(cli,
                QStringList{QStringLiteral("--root"), root, QStringLiteral("--year"), QStringLiteral("2015")} + args);
        p.waitForFinished(30000);
        if (rc)
            *rc = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString cli;
    QTemporaryDir dir;
    QString root;
    QStringList lines;
};

} // namespace

TEST_F(CatalogueCli, DecsAndFieldsListWhatTheFilesHold)
{
    EXPECT_EQ(run({QStringLiteral("catalogue"), QStringLiteral("decs")}),
              QStringLiteral(
                  "1\t100\t2015\tФНО 100\t0\t0\t0\t16777215\t12632256\t0\tData/Forms/2015/100_2015/\tДве\\r\\nстроки\n"
                  "2\t1001\t0\tЗаявление\t0\t0\t0\t16777215\t12632256\t0\t"
                  "Data/Forms/2015/Налоговые заявления/1001/\t\n"));
    EXPECT_EQ(
        run({QStringLiteral("catalogue"), QStringLiteral("fields"), QStringLiteral("100")}),
        QStringLiteral(
            "0\t0\t0\t\t1\t001\tA\tN\t0\t0\t0\t100.00.002A*2\t0\t0\t0\t0\t\t100.00.001_A\t100.00.001A\n"
            "1\t2\t0\t005/006\t1\tg\tC\tN\t0\t0\t0\t100.00.002A*2\t1\t1\t0\t0\t\td100.02.005/006g_C\td100.02.005C\n"));
    EXPECT_EQ(run({QStringLiteral("catalogue"), QStringLiteral("fields"), QStringLiteral("100:2015"),
                   QStringLiteral("--raw"), QStringLiteral("--kind"), QStringLiteral("1")}),
              lines[1] + QLatin1Char('\n'));
    EXPECT_EQ(run({QStringLiteral("catalogue"), QStringLiteral("find-dop"), QStringLiteral("100"), QStringLiteral("2"),
                   QStringLiteral("006")}),
              QStringLiteral("-1\n"));
}

TEST_F(CatalogueCli, ResaveKeepsThePlainText)
{
    const QString fields = root + QStringLiteral("/Data/Forms/2015/100_2015/Fields.dat");
    auto plain = [&] {
        KeyScope k(fieldsKey(2015));
        return loadAndDecode(fields, true, fieldPrefixLength(100));
    };
    const QByteArray before = plain();
    ASSERT_FALSE(before.isEmpty());
    int rc = -1;
    run({QStringLiteral("catalogue"), QStringLiteral("resave"), QStringLiteral("100"), QStringLiteral("--what"),
         QStringLiteral("fields")},
        &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(plain(), before);
    // The enciphered groups and declarations come back byte for byte.
    for (const char *what : {"groups", "decs"}) {
        const QString file =
            root + QStringLiteral("/Data/Forms/2015/") +
            (QLatin1String(what) == QLatin1String("decs") ? QStringLiteral("Decs.dat") : QStringLiteral("Groups.dat"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray stored = f.readAll();
        f.close();
        run({QStringLiteral("catalogue"), QStringLiteral("resave"), QStringLiteral("--what"), QLatin1String(what)},
            &rc);
        EXPECT_EQ(rc, 0) << what;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), stored) << what;
    }
    run({QStringLiteral("catalogue"), QStringLiteral("prils")}, &rc);
    EXPECT_EQ(rc, 1);
}
