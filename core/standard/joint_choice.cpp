#include "core/standard/joint_choice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace velandra::standard {
namespace {

// Values this close count as the same value, errors this close as the same error.
constexpr double kSameValue = 1e-12;
constexpr double kSameError = 1e-9;
// An error this far above the limit still meets it: the rounding of the outputs.
constexpr double kLimitSlack = 1e-12;
// Targets are kept this far inside the doubles, so a decade's scale and its neighbours stay finite and normal.
constexpr double kSmallest = 1e-300;
constexpr double kLargest = 1e300;

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0;
}

double inside(double target)
{
    return target >= kSmallest ? std::min(target, kLargest) : kSmallest; // NaN too
}

long floorDivide(long index, long size)
{
    return index >= 0 ? index / size : -((-index + size - 1) / size);
}

// 10^decade, from a table over the decades designs use.
double decadeScale(long decade)
{
    constexpr long kTable = 40;
    static const std::array<double, 2 * kTable + 1> table = [] {
        std::array<double, 2 * kTable + 1> powers{};
        for (long k = -kTable; k <= kTable; ++k)
            powers[static_cast<std::size_t>(k + kTable)] = std::pow(10.0, static_cast<double>(k));
        return powers;
    }();
    if (decade >= -kTable && decade <= kTable)
        return table[static_cast<std::size_t>(decade + kTable)];
    return std::pow(10.0, static_cast<double>(decade));
}

// The decade of a target inside the normal doubles, 10^decade <= target < 10^(decade + 1) as decadeScale writes
// them: from its binary exponent, without a logarithm, as the search asks for thousands.
long decadeOf(double target)
{
    int exponent = 0;
    std::frexp(target, &exponent); // target = m*2^exponent, m in [0.5, 1)
    auto decade = static_cast<long>(std::floor((exponent - 1) * 0.30102999566398120)); // log10(2)
    while (decadeScale(decade) > target)
        --decade;
    while (decadeScale(decade + 1) <= target)
        ++decade;
    return decade;
}

using Entry = PartLadder::Entry;

void addPair(std::vector<Entry>& entries, const SeriesLadder& ladder, long main, long trim, Join join)
{
    const double a = ladder.value(main), b = ladder.value(trim);
    const double value = join == Join::Series ? a + b : 1 / (1 / a + 1 / b);
    if (value >= 1 && value < 10)
        entries.push_back({value, static_cast<std::int32_t>(main), static_cast<std::int32_t>(trim), 2,
                           static_cast<std::uint8_t>(ladder.digits(main) + ladder.digits(trim)), join});
}

// The decade [1, 10) of a PartLadder: singles, then every pair whose value falls in it. In series the main
// value is the larger, from 0.5 up; in parallel the smaller, from 1 up to 20.
std::vector<Entry> buildTable(Series series, bool pairs)
{
    const SeriesLadder ladder(series);
    const long n = ladder.floorIndex(10.0);
    std::vector<Entry> entries;
    for (long i = 0; i < n; ++i)
        entries.push_back({ladder.value(i), static_cast<std::int32_t>(i), 0, 1,
                           static_cast<std::uint8_t>(ladder.digits(i)), Join::Series});
    if (!pairs)
        return entries;
    // As many decades below or above the main value as kTrimRange spans.
    const long trims = std::lround(std::log10(kTrimRange)) * n;
    for (long main = ladder.floorIndex(0.5); ladder.value(main) < 10; ++main)
        for (long trim = main - trims; trim <= main; ++trim)
            addPair(entries, ladder, main, trim, Join::Series);
    for (long main = 0; ladder.value(main) < 20; ++main)
        for (long trim = main; trim <= main + trims; ++trim)
            addPair(entries, ladder, main, trim, Join::Parallel);
    std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
        return std::tie(a.value, a.resistors, a.digits) < std::tie(b.value, b.resistors, b.digits);
    });
    // Of values equal but for rounding, the roundest stays.
    std::vector<Entry> kept;
    for (std::size_t start = 0; start < entries.size();) {
        std::size_t end = start, roundest = start;
        while (end < entries.size() && entries[end].value <= entries[start].value * (1 + kSameValue)) {
            if (std::tie(entries[end].resistors, entries[end].digits) <
                std::tie(entries[roundest].resistors, entries[roundest].digits))
                roundest = end;
            ++end;
        }
        kept.push_back(entries[roundest]);
        start = end;
    }
    return kept;
}

const std::vector<Entry>& partTable(Series series, bool pairs)
{
    constexpr std::size_t kSeries = 7;
    static std::array<std::once_flag, 2 * kSeries> once;
    static std::array<std::vector<Entry>, 2 * kSeries> tables;
    const std::size_t slot = static_cast<std::size_t>(series) * 2 + (pairs ? 1 : 0);
    std::call_once(once[slot], [&] { tables[slot] = buildTable(series, pairs); });
    return tables[slot];
}

// The index of the largest value not above target, target being `factor` times smaller (direction -1) or larger
// (+1) than the value at index `near`: where the factor is a power of ten, as many decades away, found from there
// in a step or two.
long floorNear(const PartLadder& ladder, double target, long near, double factor, long direction)
{
    constexpr long kTable = 40;
    for (long k = 0; k <= kTable; ++k)
        if (decadeScale(k) == factor)
            return ladder.floorIndex(target, near + direction * k * ladder.perDecade());
    return ladder.floorIndex(target);
}

// The values of a part searched around its exact value.
struct Window {
    long low = 0, high = 0; // index range of the values from exact / below to exact * above
    long floor = 0;         // index of the largest value not above exact
};

Window window(const PartLadder& ladder, double exact, double below, double above)
{
    Window w;
    w.floor = ladder.floorIndex(inside(exact));
    const double lowest = inside(exact / below);
    w.low = floorNear(ladder, lowest, w.floor, below, -1);
    if (ladder.value(w.low) < lowest)
        ++w.low;
    w.high = std::max(w.low, floorNear(ladder, inside(exact * above), w.floor, above, 1));
    return w;
}

bool rounder(int resistors, int digits, int otherResistors, int otherDigits)
{
    if (resistors != otherResistors)
        return resistors < otherResistors;
    return digits < otherDigits;
}

// The ratios of two ladders closest to a target from below and from above, as indices of each ladder.
struct RatioBracket {
    struct Found {
        long first = 0, second = 0;
        double ratio = 0;
        int resistors = 0, digits = 0;
    };
    double target = 0;
    std::optional<Found> below, above;

    void consider(const Found& found)
    {
        const bool isBelow = found.ratio <= target;
        std::optional<Found>& kept = isBelow ? below : above;
        if (!kept) {
            kept = found;
            return;
        }
        const double gain = isBelow ? found.ratio - kept->ratio : kept->ratio - found.ratio;
        const double same = kSameValue * target;
        if (gain > same || (gain >= -same && rounder(found.resistors, found.digits, kept->resistors, kept->digits)))
            kept = found;
    }
};

// Steps up a ladder one value at a time, as PartLadder::value reads it.
class Walker {
public:
    Walker(const PartLadder& ladder, long index)
        : entries_(ladder.entries()), size_(ladder.perDecade()), decade_(floorDivide(index, size_)),
          position_(index - decade_ * size_)
    {
        setScales();
    }

    const Entry& at() const { return entries_[static_cast<std::size_t>(position_)]; }
    double value() const { return at().value * scale_; }
    const Entry& nextAt() const
    {
        return position_ + 1 < size_ ? entries_[static_cast<std::size_t>(position_ + 1)] : entries_.front();
    }
    double next() const { return nextAt().value * (position_ + 1 < size_ ? scale_ : nextScale_); }
    void advance()
    {
        if (++position_ == size_) {
            position_ = 0;
            ++decade_;
            setScales();
        }
    }
    long index() const { return decade_ * size_ + position_; }

private:
    void setScales()
    {
        scale_ = decadeScale(decade_);
        nextScale_ = decadeScale(decade_ + 1);
    }

    std::span<const Entry> entries_;
    long size_, decade_, position_;
    double scale_ = 1, nextScale_ = 10;
};

// Every value of one decade of the smaller ladder, with the two values of the other ladder around
// what the ratio asks of it: each ratio of the two ladders repeats every decade, so this sees the
// closest of them all. What the ratio asks only grows, so the other ladder is walked once, upwards.
RatioBracket closestRatios(const PartLadder& first, const PartLadder& second, double ratio)
{
    RatioBracket found{ratio, {}, {}};
    const bool overFirst = first.perDecade() <= second.perDecade();
    const PartLadder& over = overFirst ? first : second;
    const PartLadder& walked = overFirst ? second : first;
    // first = second / ratio: walking the first ladder, a higher value gives a lower ratio.
    const double factor = overFirst ? ratio : 1 / ratio;
    const auto wanted = [&](double value) { return inside(value * factor); };
    const std::span<const Entry> decade = over.entries();
    Walker floor(walked, walked.floorIndex(wanted(decade.front().value)));
    for (long i = 0; i < over.perDecade(); ++i) {
        const Entry& e = decade[static_cast<std::size_t>(i)];
        const double target = wanted(e.value);
        while (floor.next() <= target)
            floor.advance();
        for (const bool above : {false, true}) {
            const Entry& w = above ? floor.nextAt() : floor.at();
            const double value = above ? floor.next() : floor.value();
            const long index = floor.index() + (above ? 1 : 0);
            const int resistors = e.resistors + w.resistors, digits = e.digits + w.digits;
            found.consider(overFirst ? RatioBracket::Found{i, index, value / e.value, resistors, digits}
                                     : RatioBracket::Found{index, i, e.value / value, resistors, digits});
        }
    }
    return found;
}

class Search {
public:
    Search(const JointProblem& problem, Series series) : problem_(problem), series_(series), singles_(series, false) {}

    void trySeed()
    {
        if (problem_.seed)
            consider(*problem_.seed);
    }

    // Designs with up to `paired` parts made of two resistors.
    void run(std::size_t paired)
    {
        if (paired > 0 && !pairs_)
            pairs_.emplace(series_, true);
        const PartLadder& single = singles_;
        const PartLadder& both = paired > 0 ? *pairs_ : singles_;
        if (problem_.parts == 1)
            return runOne(both);
        // With one pair, the second part first: the quicker search, whose result bounds the other.
        const std::array<std::pair<const PartLadder*, const PartLadder*>, 2> ladders =
            paired == 1 ? std::array{std::pair{&single, &both}, std::pair{&both, &single}}
                        : std::array{std::pair{&both, &both}, std::pair{&both, &both}};
        const std::size_t runs = paired == 1 ? 2 : 1;
        for (std::size_t r = 0; r < runs; ++r)
            if (problem_.ratio)
                runRatio(*ladders[r].first, *ladders[r].second);
            else
                runBounded(*ladders[r].first, *ladders[r].second);
    }

    bool found() const { return found_; }
    const JointChoice& best() const { return best_; }

private:
    bool isPairs(const PartLadder& ladder) const { return pairs_ && &ladder == &*pairs_; }

    // How far a part is searched each side of its exact value: kPartWindow for single values, kPairWindow
    // for pairs.
    Window partWindow(const PartLadder& ladder, double exact, double below = kPartWindow) const
    {
        if (isPairs(ladder))
            return window(ladder, exact, kPairWindow, kPairWindow);
        return window(ladder, exact, below, kPartWindow);
    }

    // The values around the exact one; one more each side for the rounding of the exact value itself.
    void runOne(const PartLadder& ladder)
    {
        const double exact = problem_.exact[0];
        if (!finitePositive(exact))
            return;
        const auto [low, high, floor] = partWindow(ladder, exact);
        for (long i = std::max(low, floor - 1); i <= std::min(high, floor + 2); ++i)
            consider({ladder.choice(i), PartChoice{}});
    }

    void runRatio(const PartLadder& first, const PartLadder& second)
    {
        const double ratio = *problem_.ratio;
        if (!finitePositive(ratio))
            return;
        const RatioBracket found = closestRatios(first, second, ratio);
        for (const auto& side : {found.below, found.above})
            if (side) {
                // The same ratio with the first part from 1 to 10 kohm, wherever the walk found it.
                const long decades = floorDivide(side->first, first.perDecade());
                consider({first.choice(side->first - decades * first.perDecade()),
                          second.choice(side->second - decades * second.perDecade())});
            }
    }

    // The second part's values around what suits a first value: the window, and where the last search ended.
    struct SecondPart {
        const PartLadder& ladder;
        long low, high;
        long hint;
    };

    // The first part from its exact value outwards, the side with the lower bound first, until the bound
    // passes the best error found; the second part at the values around what suits each first value.
    void runBounded(const PartLadder& first, const PartLadder& second)
    {
        const double exact = problem_.exact[0];
        if (!finitePositive(exact) || !finitePositive(problem_.exact[1]))
            return;
        const auto [low, high, exactFloor] = partWindow(first, exact, problem_.firstReach);
        const auto [secondLow, secondHigh, start] = partWindow(second, problem_.exact[1]);
        // Copies: clang 14 cannot capture a structured binding.
        const auto boundAt = [&, low = low, high = high](long i) {
            if (i < low || i > high)
                return std::numeric_limits<double>::infinity();
            const double bound = problem_.bound(first.value(i));
            return std::isnan(bound) ? 0.0 : bound;
        };
        long down = std::clamp(exactFloor, low - 1, high);
        long up = down + 1;
        double downBound = boundAt(down), upBound = boundAt(up);
        SecondPart below{second, secondLow, secondHigh, start}, above{second, secondLow, secondHigh, start};
        while (true) {
            const bool goDown = downBound <= upBound;
            if (!((goDown ? downBound : upBound) <= worthTrying()))
                break;
            const long i = goDown ? down-- : up++;
            withFirst(first.choice(i), goDown ? below : above);
            (goDown ? downBound : upBound) = boundAt(goDown ? down : up);
        }
    }

    void withFirst(const PartChoice& choice, SecondPart& second)
    {
        double ideal = problem_.ideal(choice.value);
        if (std::isnan(ideal))
            ideal = problem_.exact[1];
        const double target = std::clamp(ideal, second.ladder.value(second.low), second.ladder.value(second.high));
        second.hint = std::clamp(second.ladder.floorIndex(inside(target), second.hint), second.low, second.high);
        consider({choice, second.ladder.choice(second.hint)});
        if (second.hint < second.high)
            consider({choice, second.ladder.choice(second.hint + 1)});
    }

    // The largest error a design may have and still win or tie.
    double worthTrying() const
    {
        if (!found_)
            return std::numeric_limits<double>::infinity();
        return best_.worstError + kSameError * best_.worstError + 1e-13;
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
        return rounder(resistors, digits, bestResistors, bestDigits);
    }

    const JointProblem& problem_;
    Series series_;
    PartLadder singles_;
    std::optional<PartLadder> pairs_;
    JointChoice best_;
    bool found_ = false;
};

} // namespace

PartChoice singleChoice(const SeriesLadder& ladder, long index)
{
    const double value = ladder.value(index);
    return {value, value, 0, Join::Series, ladder.digits(index)};
}

PartLadder::PartLadder(Series series, bool pairs)
    : ladder_(series), entries_(&partTable(series, pairs)), size_(static_cast<long>(entries_->size())),
      seriesSize_(ladder_.floorIndex(10.0))
{
}

const PartLadder::Entry& PartLadder::entry(long index, long& decade) const
{
    decade = floorDivide(index, size_);
    return (*entries_)[static_cast<std::size_t>(index - decade * size_)];
}

double PartLadder::value(long index) const
{
    long decade = 0;
    const Entry& e = entry(index, decade);
    return e.value * decadeScale(decade);
}

int PartLadder::resistors(long index) const
{
    long decade = 0;
    return entry(index, decade).resistors;
}

int PartLadder::digits(long index) const
{
    long decade = 0;
    return entry(index, decade).digits;
}

long PartLadder::floorIndex(double target) const
{
    target = inside(target);
    const long decade = decadeOf(target);
    const double scale = decadeScale(decade);
    const auto above = std::upper_bound(entries_->begin(), entries_->end(), target,
                                        [scale](double t, const Entry& e) { return t < e.value * scale; });
    long index = decade * size_ + static_cast<long>(above - entries_->begin()) - 1;
    while (value(index) > target)
        --index;
    while (value(index + 1) <= target)
        ++index;
    return index;
}

long PartLadder::floorIndex(double target, long hint) const
{
    return gallopFloorIndex(*this, inside(target), hint);
}

PartChoice PartLadder::choice(long index) const
{
    long decade = 0;
    const Entry& e = entry(index, decade);
    const long shift = decade * seriesSize_;
    const double a = ladder_.value(e.first + shift);
    if (e.resistors == 1)
        return {a, a, 0, Join::Series, e.digits};
    const double b = ladder_.value(e.second + shift);
    const double value = e.join == Join::Series ? a + b : 1 / (1 / a + 1 / b);
    return {value, a, b, e.join, e.digits};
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
