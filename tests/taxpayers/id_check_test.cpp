/*
 * Runs table cases through the IIN/BIN and RNN checks, each of which takes the text and an out
 * string for the failure reason. Every case compares the returned flag, the reason written out and
 * the same reason from lastIdCheckFailure.
 */
#include "taxpayers/id_check.h"

#include <gtest/gtest.h>

using namespace formia;

namespace {

struct IdCase {
    const char *text;
    bool valid;
    const char *reason;
};

// A plain function pointer lets one loop serve both checks.
void expectCases(bool (*check)(const QString &, QString *), std::initializer_list<IdCase> cases)
{
    for (const IdCase &c : cases) {
        // The reason starts non-empty, so a passing case proves the check overwrites it with an
        // empty string rather than leaving it alone.
        QString reason = QStringLiteral("stale");
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(check(text, &reason), c.valid) << c.text;
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.text;
        EXPECT_EQ(lastIdCheckFailure(), QString::fromUtf8(c.reason)) << c.text;
    }
}

} // namespace

TEST(IdCheck, IinBin)
{
    // Surrounding spaces are trimmed, so an empty or blank IIN/BIN passes. A full-width digit
    // counts as a non-digit, and a wrong length of 11 or 13 gets its own message.
    expectCases(checkIinBin, {
                                 {"860101300007", true, ""},
                                 {"860101300809", true, ""}, // first remainder 10, decided by the second weighting
                                 {"860101300008", false, "Контрольный разряд не совпадает."},
                                 {"860101300801", false, "Контрольный разряд не совпадает."},
                                 {"  860101300007 ", true, ""},
                                 {"", true, ""},
                                 {"   ", true, ""},
                                 {"86010130000", false, "Длина не равна 12 знакам."},
                                 {"8601013000070", false, "Длина не равна 12 знакам."},
                                 {"86010130000A", false, "В ИИН/БИН содержится не цифровой разряд."},
                                 {"+86010130000", false, "В ИИН/БИН содержится не цифровой разряд."},
                                 {"８60101300007", false, "В ИИН/БИН содержится не цифровой разряд."},
                             });
}

TEST(IdCheck, Rnn)
{
    // Unlike the IIN/BIN check, a leading space here is counted in the length. The thirteen
    // characters fail as a length error rather than being trimmed.
    expectCases(checkRnn, {
                              {"600400012345", true, ""},
                              {"600920100455", true, ""},
                              {"377835337409", true, ""}, // start weight 1 gives 10, start weight 2 decides
                              {"377835337400", false, "Контрольный разряд не совпадает."},
                              {"600400012346", false, "Контрольный разряд не совпадает."},
                              {"", true, ""},
                              {"60040001234", false, "Длина не равна 12 знакам."},
                              {" 600400012345", false, "Длина не равна 12 знакам."},
                              {"6004000123a5", false, "В РНН содержится не цифровой разряд."},
                          });
}
