#include "core/standard/joint_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velandra::standard {
namespace {

// Steps of the series searched each side of an exact value.
constexpr long kNeighbours = 4;
// A trim smaller than a thousandth of its main value changes less than a single value would.
constexpr double kTrimRange = 1000;
// Values this close count as the same value, errors this close as the same error.
constexpr double kSameValue = 1e-12;
constexpr double kSameError = 1e-9;
// An error this far above the limit still meets it: the rounding of the outputs.
constexpr double kLimitSlack = 1e-12;

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0;
}

PartChoice pairChoice(const SeriesLadder& ladder, long main, long trim, Join join)
{
    const double a = ladder.value(main);
    const double b = ladder.value(trim);
    PartChoice choice;
    choice.join = join;
    choice.digits = ladder.digits(main) + ladder.digits(trim);
    if (join == Join::Series) {
        choice.value = a + b;
        choice.first = std::max(a, b); // the larger first: "18 kohm + 390 ohm"
        choice.second = std::min(a, b);
    } else {
        choice.value = 1 / (1 / a + 1 / b);
        choice.first = std::min(a, b); // the smaller first: it sets the value, the larger trims it
        choice.second = std::max(a, b);
    }
    return choice;
}

template <class Visit>
void visitPairs(const SeriesLadder& ladder, double target, Visit&& visit)
{
    if (!finitePositive(target))
        return;
    // What the main value lacks, or has too much, only shrinks as it grows, so each trim is searched from
    // the one before.
    long below = 0;
    bool searched = false;
    const auto trimBelow = [&](double rest) {
        below = searched ? ladder.floorIndex(rest, below) : ladder.floorIndex(rest);
        searched = true;
        return below;
    };
    // In series: the main value from target/2 up to target, the trim what it lacks.
    long main = ladder.floorIndex(target / 2);
    if (ladder.value(main) < target / 2)
        ++main;
    for (double a; (a = ladder.value(main)) < target; ++main) {
        const long floor = trimBelow(target - a);
        for (const long trim : {floor, floor + 1}) {
            const double b = ladder.value(trim);
            if (b >= a / kTrimRange && b <= a * kTrimRange)
                visit(pairChoice(ladder, main, trim, Join::Series));
        }
    }
    // In parallel: the main value from above target up to 2*target, the trim the conductance it has too much.
    searched = false;
    for (main = ladder.floorIndex(target) + 1;; ++main) {
        const double a = ladder.value(main);
        if (!(a <= 2 * target) || !std::isfinite(a))
            break;
        const double rest = 1 / (1 / target - 1 / a);
        if (!finitePositive(rest) || rest > a * kTrimRange * 2)
            continue;
        const long floor = trimBelow(rest);
        for (const long trim : {floor, floor + 1}) {
            const double b = ladder.value(trim);
            if (b <= a * kTrimRange && b >= a / kTrimRange)
                visit(pairChoice(ladder, main, trim, Join::Parallel));
        }
    }
}

bool rounder(const PartChoice& a, const PartChoice& b)
{
    if (a.resistors() != b.resistors())
        return a.resistors() < b.resistors();
    return a.digits < b.digits;
}

// The choices whose value lies closest to target from below and from above.
struct Bracket {
    std::optional<PartChoice> below, above;

    void consider(const PartChoice& choice, double target)
    {
        const bool isBelow = choice.value <= target;
        std::optional<PartChoice>& kept = isBelow ? below : above;
        if (!kept) {
            kept = choice;
            return;
        }
        const double gain = isBelow ? choice.value - kept->value : kept->value - choice.value;
        const double same = kSameValue * target;
        if (gain > same || (gain >= -same && rounder(choice, *kept)))
            kept = choice;
    }
};

Bracket bracket(const SeriesLadder& ladder, double target, bool pairs)
{
    Bracket found;
    if (!finitePositive(target))
        return found;
    const long floor = ladder.floorIndex(target);
    found.consider(singleChoice(ladder, floor), target);
    found.consider(singleChoice(ladder, floor + 1), target);
    if (pairs)
        visitPairs(ladder, target, [&](const PartChoice& choice) { found.consider(choice, target); });
    return found;
}

class Search {
public:
    Search(const JointProblem& problem, Series series) : problem_(problem), ladder_(series)
    {
        for (std::size_t part = 0; part < problem.parts; ++part) {
            if (finitePositive(problem.exact[part])) {
                const long floor = ladder_.floorIndex(problem.exact[part]);
                for (long index = floor - kNeighbours + 1; index <= floor + kNeighbours; ++index)
                    neighbours_[part].push_back(singleChoice(ladder_, index));
            }
            drivers_[part] = neighbours_[part];
            for (const long index : problem.moreIndices[part])
                drivers_[part].push_back(singleChoice(ladder_, index));
        }
    }

    void trySeed()
    {
        if (problem_.seed)
            consider(*problem_.seed);
    }

    // Designs with up to `paired` parts made of two resistors.
    void run(std::size_t paired)
    {
        if (problem_.parts == 1)
            runOne(paired > 0);
        else
            for (std::size_t driven = 0; driven < 2; ++driven)
                runTwo(driven, paired);
    }

    bool found() const { return found_; }
    const JointChoice& best() const { return best_; }

private:
    void runOne(bool pairs)
    {
        std::array<PartChoice, kMaxJointParts> parts{};
        const auto tryChoice = [&](const PartChoice& choice) {
            parts[0] = choice;
            consider(parts);
        };
        if (pairs) {
            const Bracket near = bracket(ladder_, problem_.exact[0], true);
            for (const auto& choice : {near.below, near.above})
                if (choice)
                    tryChoice(*choice);
            return;
        }
        for (const PartChoice& choice : drivers_[0])
            tryChoice(choice);
    }

    // Part `driver` runs over its candidates; the other part takes, for each, the values closest to what suits it.
    void runTwo(std::size_t driver, std::size_t paired)
    {
        const std::size_t other = 1 - driver;
        std::array<PartChoice, kMaxJointParts> parts{};
        const auto withDriver = [&](const PartChoice& choice, bool nearExact) {
            parts[driver] = choice;
            std::array<double, kMaxJointParts> values = problem_.exact;
            values[driver] = choice.value;
            const std::optional<double> ideal = problem_.ideal(other, values);
            // The grid of neighbours around both exact values; a value far from its exact one only
            // suits the other part's values next to what it asks for.
            if (paired == 0 && nearExact)
                for (const PartChoice& single : neighbours_[other]) {
                    parts[other] = single;
                    consider(parts);
                }
            if (!ideal)
                return;
            const Bracket near = bracket(ladder_, *ideal, paired > 0);
            for (const auto& otherChoice : {near.below, near.above})
                if (otherChoice) {
                    parts[other] = *otherChoice;
                    consider(parts);
                }
        };
        if (paired < 2)
            for (std::size_t i = 0; i < drivers_[driver].size(); ++i)
                withDriver(drivers_[driver][i], i < neighbours_[driver].size());
        else
            visitPairs(ladder_, problem_.exact[driver], [&](const PartChoice& choice) { withDriver(choice, true); });
    }

    void consider(const std::array<PartChoice, kMaxJointParts>& parts)
    {
        std::array<double, kMaxJointParts> values{};
        for (std::size_t i = 0; i < problem_.parts; ++i)
            values[i] = parts[i].value;
        const double error = problem_.worstError(std::span<const double>(values.data(), problem_.parts));
        if (!std::isfinite(error))
            return;
        if (!found_ || better(error, parts)) {
            best_ = {parts, error};
            found_ = true;
        }
    }

    bool better(double error, const std::array<PartChoice, kMaxJointParts>& parts) const
    {
        const double tie = kSameError * std::max(error, best_.worstError) + 1e-13;
        if (error < best_.worstError - tie)
            return true;
        if (error > best_.worstError + tie)
            return false;
        int resistors = 0, bestResistors = 0, digits = 0, bestDigits = 0;
        for (std::size_t i = 0; i < problem_.parts; ++i) {
            resistors += parts[i].resistors();
            bestResistors += best_.parts[i].resistors();
            digits += parts[i].digits;
            bestDigits += best_.parts[i].digits;
        }
        if (resistors != bestResistors)
            return resistors < bestResistors;
        return digits < bestDigits;
    }

    const JointProblem& problem_;
    SeriesLadder ladder_;
    // Single values of each part: a few steps each side of its exact value; those and the problem's own.
    std::array<std::vector<PartChoice>, kMaxJointParts> neighbours_, drivers_;
    JointChoice best_;
    bool found_ = false;
};

} // namespace

PartChoice singleChoice(const SeriesLadder& ladder, long index)
{
    const double value = ladder.value(index);
    return {value, value, 0, Join::Series, ladder.digits(index)};
}

void forEachPairNear(const SeriesLadder& ladder, double target, const std::function<void(const PartChoice&)>& visit)
{
    visitPairs(ladder, target, visit);
}

JointChoice chooseJointly(const JointProblem& problem, Series series, std::optional<double> maxError)
{
    Search search(problem, series);
    search.trySeed();
    const auto met = [&] { return search.found() && maxError && search.best().worstError <= *maxError + kLimitSlack; };
    const std::size_t mostPaired = maxError ? problem.parts : 0;
    for (std::size_t paired = 0; paired <= mostPaired && (paired == 0 || !met()); ++paired)
        search.run(paired);
    if (!search.found())
        return {{}, std::numeric_limits<double>::quiet_NaN()};
    return search.best();
}

} // namespace velandra::standard
