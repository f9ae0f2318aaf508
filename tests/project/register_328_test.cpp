// The register of form 328: goods lines read from the table export's text (header and totals
// rows skipped, numbering, cleaning, sums) and the template filled with escaped values.
#include "project/register_328.h"

#include <gtest/gtest.h>

using namespace formia;

namespace {

const QString kNbsp(QChar(0x00A0));

QString exportText(const QStringList &rows)
{
    return QStringLiteral("Б: Наименование\tВ: Код\r\n") + kNbsp + QStringLiteral("1\t\t\r\n") +
           rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A row of 18 values B2 … T20 (without hand numbering), with the given ones set.
QString row(std::initializer_list<std::pair<const char *, QString>> set)
{
    QStringList cells(18);
    const QStringList names = register328GoodsFields().mid(1);
    for (const auto &[name, value] : set)
        cells[names.indexOf(QLatin1String(name))] = value;
    return cells.join(QLatin1Char('\t'));
}

QString field(const Register328 &r, size_t line, const char *name)
{
    return r.goods.at(line).at(register328GoodsFields().indexOf(QLatin1String(name)));
}

} // namespace

TEST(Register328, GoodsLinesFromTheExportText)
{
    Register328 r;
    fillRegisterGoods(exportText({row({{"B2", QStringLiteral("  Станок токарный ")},
                                       {"C3", QStringLiteral("84581100001234")},
                                       {"E5", QStringLiteral("12,500")},
                                       {"N14", kNbsp + QStringLiteral("1 000,50")},
                                       {"S19", QStringLiteral("10,4")}}),
                                  QString(), QStringLiteral("\t\t"),
                                  row({{"B2", QStringLiteral("Кабель")},
                                       {"E5", QStringLiteral("100")},
                                       {"N14", QStringLiteral("2000")},
                                       {"O15", QStringLiteral("2000,25")},
                                       {"S19", QStringLiteral("2,3")},
                                       {"T20", QStringLiteral("320")}}),
                                  row({{"E5", QStringLiteral("3,000")}}), row({{"E5", QStringLiteral("2.")}})}),
                      false, &r);
    // Blank lines are no goods lines.
    ASSERT_EQ(r.goods.size(), 4u);
    const struct {
        size_t line;
        const char *field;
        const char *expected;
    } cases[] = {
        {0, "A1", "0001"},            // the line number, four digits
        {1, "A1", "0002"},            // counted over the goods lines only
        {0, "B2", "Станок токарный"}, // trimmed
        {0, "C3", "8458110000"},      // cut to the field's size
        {0, "N14", "1 000,50"},       // the export's leading no-break space removed
        {0, "E5", "12,5"},            // trailing decimal zeros dropped
        {1, "E5", "100"},             // a whole number keeps its zeros
        {2, "E5", "3"},               // and the separator left alone
        {3, "E5", "2"},
        {1, "T20", "320"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(field(r, c.line, c.field), QString::fromUtf8(c.expected)) << c.line << " " << c.field;
    EXPECT_DOUBLE_EQ(r.sum14, 3000.5);
    EXPECT_DOUBLE_EQ(r.sum15, 2000.25);
    EXPECT_DOUBLE_EQ(r.sum19, 12.7);
    EXPECT_DOUBLE_EQ(r.sum20, 320);

    // Hand numbering: the export's first column is the number, padded.
    Register328 hand;
    fillRegisterGoods(exportText({QStringLiteral("7\tТовар"), QStringLiteral("12345\tДругой")}), true, &hand);
    ASSERT_EQ(hand.goods.size(), 2u);
    EXPECT_EQ(field(hand, 0, "A1"), QStringLiteral("0007"));
    EXPECT_EQ(field(hand, 0, "B2"), QStringLiteral("Товар"));
    EXPECT_EQ(field(hand, 1, "A1"), QStringLiteral("12345"));

    // Only the two heading rows: no goods.
    Register328 none;
    fillRegisterGoods(exportText({}), false, &none);
    EXPECT_TRUE(none.goods.empty());
}

TEST(Register328, TemplateRepeatsBlocksAndEscapesEveryValue)
{
    Register328 r;
    fillRegisterGoods(exportText({row({{"B2", QStringLiteral("<b>Болт & гайка</b>")}, {"N14", QStringLiteral("10")}}),
                                  row({{"B2", QStringLiteral("{{Sum_14}}")}, {"N14", QStringLiteral("0,5")}})}),
                      false, &r);
    r.sum19 = 12.6;
    r.sheets = {{{QStringLiteral("f001_A"), QStringLiteral("Лист \"один\"")}},
                {{QStringLiteral("f001_A"), QStringLiteral("Лист два")}}};
    const QString tpl = QStringLiteral("<p>{{00.001.2}} {{ DayOf<00.001.2> }}.{{MonthOf&lt;00.001.2&gt;}}</p>"
                                       "<table><!--rows tm--><tr><td>{{tm.A1}}</td><td>{{tm.B2}}</td>"
                                       "<td>{{Sum_14}}</td></tr><!--/rows--></table>"
                                       "<ul><!-- rows tm4 --><li>{{tm4.f001_A}}{{tm4.f999_Z}}</li><!-- /rows --></ul>"
                                       "<p>{{Sum_14}}|{{Sum_15}}|{{Sum_19}}|{{Sum_20}}|{{tm.B2}}|{{unknown}}</p>");
    QStringList asked;
    const QString html = fillRegisterTemplate(tpl, r, [&asked](const QString &name) {
        asked << name;
        return name == u"00.001.2" ? QStringLiteral("01.02.2026 <x>") : QStringLiteral("?");
    });
    EXPECT_EQ(html.toStdString(), QStringLiteral("<p>01.02.2026 &lt;x&gt; ?.?</p>"
                                                 "<table><tr><td>0001</td><td>&lt;b&gt;Болт &amp; гайка&lt;/b&gt;</td>"
                                                 "<td>10,50</td></tr>"
                                                 "<tr><td>0002</td><td>{{Sum_14}}</td><td>10,50</td></tr></table>"
                                                 "<ul><li>Лист &quot;один&quot;</li><li>Лист два</li></ul>"
                                                 "<p>10,50||13|||?</p>")
                                      .toStdString());
    // Date parts reach the caller with their angle brackets, however the editor wrote them.
    EXPECT_TRUE(asked.contains(QStringLiteral("DayOf<00.001.2>")));
    EXPECT_TRUE(asked.contains(QStringLiteral("MonthOf<00.001.2>")));
}

TEST(Register328, ReplacesPrintingOfDeclaration328From2010)
{
    EXPECT_TRUE(registerReplacesPrinting(328, 2010));
    EXPECT_TRUE(registerReplacesPrinting(328, 2026));
    EXPECT_FALSE(registerReplacesPrinting(328, 2009));
    EXPECT_FALSE(registerReplacesPrinting(300, 2026));
}
