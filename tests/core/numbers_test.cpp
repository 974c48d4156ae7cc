#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>

namespace velandra {
namespace {

struct ReadCase {
    std::string text;
    double value;
};

class LeadingNumbers : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LeadingNumbers, ReadsTheLongestLeadingNumber)
{
    const FieldNumber number = readLeadingNumber(GetParam().text);
    EXPECT_FALSE(number.overflow);
    EXPECT_EQ(number.value, GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumbers,
    ::testing::Values(ReadCase{"0.293", 0.293}, ReadCase{"1E-5", 0.00001}, ReadCase{"5E3", 5000}, ReadCase{"+5", 5},
                      ReadCase{".5", 0.5}, ReadCase{"-.5", -0.5}, ReadCase{"5.", 5}, ReadCase{"1.2.3", 1.2},
                      ReadCase{"5-3", 5}, ReadCase{"1e5e5", 100000}, ReadCase{"1e", 1}, ReadCase{"1e+", 1},
                      ReadCase{"1E-", 1}, ReadCase{"--5", 0}, ReadCase{"e5", 0}, ReadCase{".", 0}, ReadCase{"-", 0},
                      ReadCase{"+-5", 0}, ReadCase{".e5", 0}, ReadCase{"2.5e+2", 250}, ReadCase{"0.1", 0.1},
                      ReadCase{"123456789012345678901234567890", 1.2345678901234568e29}, ReadCase{"1E-400", 0.0},
                      ReadCase{"-1E-400", 0.0}, ReadCase{"1E-310", 1e-310},
                      ReadCase{"0.000" + std::string(400, '0') + "1E400", 1e-4},
                      ReadCase{"1.7976931348623157E308", DBL_MAX}));

TEST(LeadingNumbers, NumbersBeyondTheDoublesOverflow)
{
    for (const std::string& text : {std::string("1E400"), std::string("-1E999"), std::string("1.8E308"),
                                    std::string("1E99999999999999999999"), std::string(32766, '9')})
        EXPECT_TRUE(readLeadingNumber(text).overflow) << text.substr(0, 30);
}

struct TextCase {
    double value;
    std::string symbol;
    std::string text;
};

class ResultTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResultTexts, FourDecimalsWithTheGivenSymbol)
{
    EXPECT_EQ(formatFixed(GetParam().value, kResultDecimals, GetParam().symbol), GetParam().text);
}

TEST(FixedDecimals, OtherWidthsFollowTheSameSignRule)
{
    EXPECT_EQ(formatFixed(-0.004, 2, "."), "0.00");
    EXPECT_EQ(formatFixed(-0.005001, 2, ","), "-0,01");
    EXPECT_EQ(formatFixed(18.39, 0, "."), "18");
    EXPECT_EQ(formatFixed(-0.4, 0, "."), "0");
}

INSTANTIATE_TEST_SUITE_P(Values, ResultTexts,
                         ::testing::Values(TextCase{75.74999999999993, ".", "75.7500"}, TextCase{0.25, ".", "0.2500"},
                                           TextCase{39.00000000000001, ".", "39.0000"}, TextCase{-2, ".", "-2.0000"},
                                           TextCase{1234567.5, ".", "1234567.5000"}, TextCase{0.00004, ".", "0.0000"},
                                           TextCase{-0.00004, ".", "0.0000"}, TextCase{-0.0, ".", "0.0000"},
                                           TextCase{-0.00005001, ".", "-0.0001"}, TextCase{75.75, ",", "75,7500"},
                                           TextCase{-1886.5, ",", "-1886,5000"},
                                           TextCase{1e17, ".", "100000000000000000.0000"},
                                           TextCase{-6.5e14, ".", "-650000000000000.0000"}));

TEST(ResultTexts, LargestDoubleHasNoExponent)
{
    const std::string text = formatFixed(DBL_MAX, kResultDecimals, ".");
    EXPECT_EQ(text.size(), 309u + 5u);
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
}

// Deviations and errors: a sign always, none negative for what rounds to zero.
TEST(SignedTexts, CarryTheirSign)
{
    EXPECT_EQ(formatSignedFixed(8.2508, 2, "."), "+8.25");
    EXPECT_EQ(formatSignedFixed(-11.6102, 2, ","), "-11,61");
    EXPECT_EQ(formatSignedFixed(-0.004, 2, "."), "+0.00");
    EXPECT_EQ(formatSignedFixed(0, 2, ","), "+0,00");
}

// Part values: six digits, no trailing zeros, no exponent where twelve decimals hold them.
TEST(SignificantTexts, SixDigitsWithoutTrailingZeros)
{
    const std::pair<double, std::string> cases[] = {
        {82, "82"},         {18.39, "18,39"},       {5.49, "5,49"}, {750, "750"}, {75.749999, "75,75"},
        {0.0475, "0,0475"}, {1234567.8, "1234568"}, {-2.5, "-2,5"}, {0, "0"},     {1.5e-15, "1,5e-15"},
        {INFINITY, "inf"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatSignificant(value, 6, ","), text) << value;
}

TEST(ShortestText, ReadsBackAsTheSameDouble)
{
    EXPECT_EQ(shortestText(75.74999999999993), "75.74999999999993");
    EXPECT_EQ(shortestText(0.1), "0.1");
    EXPECT_EQ(shortestText(-77), "-77");
}

struct FaultCase {
    double numerator, denominator;
    ArithmeticFault fault;
};

class ArithmeticFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ArithmeticFaults, RaisedFlagIsReported)
{
    volatile double numerator = GetParam().numerator;
    volatile double denominator = GetParam().denominator;
    clearArithmeticFlags();
    volatile double quotient = numerator / denominator;
    (void)quotient;
    EXPECT_EQ(raisedArithmeticFault(), GetParam().fault);
}

INSTANTIATE_TEST_SUITE_P(
    Divisions, ArithmeticFaults,
    ::testing::Values(FaultCase{1, 0, ArithmeticFault::DivisionByZero},
                      FaultCase{0, 0, ArithmeticFault::InvalidOperation},
                      FaultCase{1e300, 1e-300, ArithmeticFault::Overflow}, FaultCase{1, 3, ArithmeticFault::None},
                      FaultCase{1e-300, 1e300, ArithmeticFault::None} /* underflow is not a fault */,
                      FaultCase{1e-310, 2, ArithmeticFault::None} /* nor a denormal */));

} // namespace
} // namespace velandra
