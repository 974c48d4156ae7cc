#include "core/field_checker.h"

#include <gtest/gtest.h>

#include <vector>

namespace velandra {
namespace {

struct VerdictCase {
    std::string text;
    FieldVerdict verdict;
};

class FieldVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(FieldVerdicts, ClassifiesByCharactersOnly)
{
    EXPECT_EQ(classifyFieldText(GetParam().text), GetParam().verdict) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldVerdicts,
    ::testing::Values(VerdictCase{"", FieldVerdict::Missing}, VerdictCase{"0.293", FieldVerdict::Accepted},
                      VerdictCase{"5", FieldVerdict::Accepted}, VerdictCase{"1000", FieldVerdict::Accepted},
                      VerdictCase{"1E-5", FieldVerdict::Accepted}, VerdictCase{"5E3", FieldVerdict::Accepted},
                      // Any arrangement of accepted characters passes; reading copes with it later.
                      VerdictCase{"1.2.3", FieldVerdict::Accepted}, VerdictCase{"--5", FieldVerdict::Accepted},
                      VerdictCase{"e", FieldVerdict::Accepted}, VerdictCase{"E", FieldVerdict::Accepted},
                      VerdictCase{"+", FieldVerdict::Accepted}, VerdictCase{"-", FieldVerdict::Accepted},
                      VerdictCase{".", FieldVerdict::Accepted}, VerdictCase{"e-", FieldVerdict::Accepted},
                      VerdictCase{" 5", FieldVerdict::Invalid}, VerdictCase{"5 ", FieldVerdict::Invalid},
                      VerdictCase{" ", FieldVerdict::Invalid}, VerdictCase{"5,3", FieldVerdict::Invalid},
                      VerdictCase{"1d3", FieldVerdict::Invalid}, VerdictCase{"5\n", FieldVerdict::Invalid},
                      VerdictCase{"\xe2\x88\x92"
                                  "5",
                                  FieldVerdict::Invalid},             // U+2212 minus sign
                      VerdictCase{"\xd9\xa5", FieldVerdict::Invalid}, // Arabic-Indic digit five
                      VerdictCase{std::string(1, '\0'), FieldVerdict::Invalid},
                      VerdictCase{std::string(kMaxFieldLength, '7'), FieldVerdict::Accepted},
                      VerdictCase{std::string(kMaxFieldLength + 1, '7'), FieldVerdict::Invalid}));

} // namespace
} // namespace velandra
