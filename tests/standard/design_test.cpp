#include "core/standard/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "examples.h"

namespace {

using namespace velandra::standard;

const Output& output(const Design& design, const std::string& name)
{
    for (const Output& o : design.outputs)
        if (o.name == name)
            return o;
    throw std::runtime_error("no output " + name);
}

TEST(StandardDesign, CorrenteRoundsEachResistor)
{
    const struct {
        Series series;
        double r, r1;
    } cases[] = {{Series::E24, 75, 18}, {Series::E192, 75.9, 18.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(seriesName(c.series)));
        const Design d = designCorrente(examples::corrente, examples::correnteExact, c.series);
        EXPECT_EQ(d.value("R"), c.r);
        EXPECT_EQ(d.value("R1"), c.r1);
        EXPECT_TRUE(d.notes.empty());
        EXPECT_NEAR(output(d, "Vo(Imin)").value, c.r * (0.293 - 5 / c.r1), 1e-12);
        EXPECT_NEAR(output(d, "Vo(Imax)").value, c.r * (0.333 - 5 / c.r1), 1e-12);
        EXPECT_EQ(output(d, "Vo(Imin)").wanted, 1.6);
        EXPECT_EQ(output(d, "Vo(Imax)").wanted, 4.63);
        EXPECT_EQ(output(d, "Vo(Imin)").point, "Imin");
    }
}

TEST(StandardDesign, TensioneUsesTheBestPairAndKeepsE)
{
    const Design d = designTensione(examples::tensione, examples::tensioneExact, Series::E24);
    EXPECT_EQ(d.value("R1"), 1.0);
    EXPECT_EQ(d.value("R2"), 39.0);
    EXPECT_NEAR(output(d, "Vo(Vmin)").value, 1.0, 1e-9);
    EXPECT_NEAR(output(d, "Vo(Vmax)").value, 5.0, 1e-9);
}

TEST(StandardDesign, PonteWithE96StaysWithinOnePercent)
{
    const Design d = designPonte(examples::ponte, examples::ponteExact, Series::E96);
    ASSERT_EQ(d.parts.size(), 2u);
    const double ratio = *d.value("R2") / *d.value("R1");
    EXPECT_NEAR(ratio / examples::ponteExact.x, 1.0, 0.01);
    // R1 is taken as is; R2 carries the ratio error.
    EXPECT_EQ(d.parts[0].error, 0.0);
    EXPECT_NEAR(d.parts[1].error, ratio / examples::ponteExact.x - 1, 1e-12);
    EXPECT_NEAR(output(d, "Vo(Vdmax)").value, 0.36 * (1 + 2 * ratio), 1e-12);
    EXPECT_NEAR(output(d, "Vo(Vdmax)").value, 5.0, 0.05);
}

TEST(StandardDesign, LinearizzatoRecomputesCurrentAndOutput)
{
    const struct {
        Series series;
        double r1, vo, i; // kohm, mV, mA
    } cases[] = {
        {Series::E24, 24, -77, 0.2},                            // 24 is an E24 value
        {Series::E12, 22, -5.0 * 385 / 23000 * 1000, 5.0 / 23}, // I = 5 V / 23 kohm
    };
    for (const auto& c : cases) {
        const Design d = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, c.series);
        SCOPED_TRACE(std::string(seriesName(c.series)));
        EXPECT_EQ(d.value("R1"), c.r1);
        EXPECT_NEAR(output(d, "Vo(DR)").value, c.vo, 1e-9);
        EXPECT_NEAR(output(d, "Vo(DR)").wanted, -77, 1e-9);
        EXPECT_EQ(output(d, "Vo(DR)").unit, "mV");
        EXPECT_NEAR(output(d, "I").value, c.i, 1e-12);
    }
}

TEST(StandardDesign, ResultsWithoutAStandardPartGetANoteAndNoOutputs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* label;
        std::function<Design()> design;
        std::vector<std::string> parts;
        std::string note;
    } cases[] = {
        {"corrente R1 < 0",
         [] { return designCorrente(examples::corrente, {.r = 75.75, .ioff = -1, .r1 = -5}, Series::E24); },
         {"R"},
         "R1 non è positivo: nessun valore standard."},
        {"corrente R infinito",
         [=] { return designCorrente(examples::corrente, {.r = inf, .ioff = 0.27, .r1 = 18}, Series::E24); },
         {"R1"},
         "R non è un numero finito: nessun valore standard."},
        {"tensione X = 0",
         [] { return designTensione(examples::tensione, {.x = 0, .e = 0}, Series::E24); },
         {},
         "R2/R1 non è positivo: nessun valore standard."},
        {"ponte X NaN",
         [=] { return designPonte(examples::ponte, {.x = nan}, Series::E24); },
         {},
         "R2/R1 non è un numero finito: nessun valore standard."},
        {"linearizzato R1 < 0",
         [] { return designLinearizzato(examples::linearizzato, {.r1 = -0.5, .vo = -77}, Series::E24); },
         {},
         "R1 non è positivo: nessun valore standard."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Design d = c.design();
        std::vector<std::string> parts;
        for (const Part& p : d.parts)
            parts.push_back(p.name);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(d.notes, std::vector<std::string>{c.note});
        EXPECT_TRUE(d.outputs.empty());
    }
}

TEST(StandardFormat, WholeDesign)
{
    const Design corrente = designCorrente(examples::corrente, examples::correnteExact, Series::E24);
    EXPECT_EQ(formatDesign(corrente), "R=75 kohm (-0.99 %)\n"
                                      "R1=18 kohm (-2.12 %)\n"
                                      "Vo(Imin)=1.1417 V (voluto 1.6000)\n"
                                      "Vo(Imax)=4.1417 V (voluto 4.6300)\n");

    const Design linearizzato = designLinearizzato(examples::linearizzato, examples::linearizzatoExact, Series::E12);
    EXPECT_EQ(formatDesign(linearizzato, ","), "R1=22 kohm (-8,33 %)\n"
                                               "Vo(DR)=-83,6957 mV (voluto -77,0000)\n"
                                               "I=0,2174 mA (voluto 0,2000)\n");

    Design withNote = designCorrente(examples::corrente, {.r = 75.75, .ioff = -1, .r1 = -5}, Series::E24);
    EXPECT_EQ(formatDesign(withNote), "R=75 kohm (-0.99 %)\nR1 non è positivo: nessun valore standard.\n");
}

TEST(StandardFormat, PartValuesCarryNoDigitNoise)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{75, "75"},   {18, "18"},     {1.5, "1.5"},       {3.32, "3.32"},   {100, "100"},
                 {4.7, "4.7"}, {1500, "1500"}, {0.0475, "0.0475"}, {75.75, "75.75"}, {18.390559, "18.3906"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatPart({"R", c.value, c.value, "kohm", 0}), std::string("R=") + c.text + " kohm (+0.00 %)");

    // Every series value, in any decade, prints back as itself.
    for (int exponent = -3; exponent <= 6; ++exponent)
        for (double v : decadeValues(Series::E192, exponent)) {
            const std::string line = formatPart({"R", v, v, "kohm", 0});
            const std::string text = line.substr(2, line.find(' ') - 2);
            EXPECT_LE(text.size(), 10u) << line;
            EXPECT_NEAR(std::strtod(text.c_str(), nullptr) / v, 1.0, 1e-12) << line;
        }
}

TEST(StandardFormat, SignsAndDecimalSymbol)
{
    const struct {
        double error;
        const char* decimal;
        const char* text;
    } cases[] = {
        {0.0123456, ".", "R1=4.7 kohm (+1.23 %)"},
        {-0.0123456, ",", "R1=4,7 kohm (-1,23 %)"},
        {-1e-9, ".", "R1=4.7 kohm (+0.00 %)"}, // no "-0.00"
        {0.5, " dec ", "R1=4 dec 7 kohm (+50 dec 00 %)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPart({"R1", 4.7, 4.7, "kohm", c.error}, c.decimal), c.text);

    EXPECT_EQ(formatOutput({"Vo(Vd=0)", "Vd", -1e-9, 0, "V"}, ","), "Vo(Vd=0)=0,0000 V (voluto 0,0000)");
}

} // namespace
