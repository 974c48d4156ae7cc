#include "core/standard/choose_parts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/standard/joint_choice.h"

namespace velandra::standard {
namespace {

// False (and a note) for results no resistor can have.
bool usable(Design& design, const std::string& name, double value)
{
    if (!std::isfinite(value)) {
        design.notes.push_back(name + " non è un numero finito: nessun valore standard.");
        return false;
    }
    if (value <= 0) {
        design.notes.push_back(name + " non è positivo: nessun valore standard.");
        return false;
    }
    return true;
}

// A series value far enough inside the doubles that it and its deviation are finite numbers.
bool representable(double value, double exact)
{
    return std::isfinite(value) && value > 0 && std::isfinite(value / exact - 1);
}

void noteOutOfRange(Design& design, const std::string& name)
{
    design.notes.push_back(name + " è fuori dal campo dei valori rappresentabili: nessun valore standard.");
}

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0;
}

std::optional<double> limitOf(std::optional<double> maxErrorPercent)
{
    if (!maxErrorPercent)
        return std::nullopt;
    requireMaxError(*maxErrorPercent);
    return *maxErrorPercent / 100;
}

PartChoice single(const SeriesLadder& ladder, double seriesValue)
{
    return singleChoice(ladder, ladder.indexOf(seriesValue));
}

// The nearest value on its own, on a log scale and the lower on a tie, as nearestValue gives it: a part no search
// chooses, or where no design gives outputs that are finite numbers. Nearer on a log scale is the smaller ratio.
PartChoice nearestChoice(Series series, double exact)
{
    const SeriesLadder ladder(series);
    const long below = ladder.floorIndex(exact);
    const bool up = ladder.value(below + 1) / exact < exact / ladder.value(below);
    return singleChoice(ladder, up ? below + 1 : below);
}

// The value of one resistor or of a pair nearest `exact` on a log scale, the lower on a tie.
PartChoice nearestPairChoice(Series series, double exact)
{
    const PartLadder ladder(series, true);
    const long below = ladder.floorIndex(exact);
    const bool up = ladder.value(below + 1) / exact < exact / ladder.value(below);
    return ladder.choice(up ? below + 1 : below);
}

// Whether the outputs can be computed at all. Every input of an output (a typed value, a result of the
// calculator, a part value) is known to a rounding of u = 2^-53 of itself, and each step of the formula
// rounds once more; a term of it therefore carries at most about 16u of its own size, generously counted.
// Where the output is a sum of terms, rounding alone moves it by up to 16u times the sum of their sizes, which
// only matters where large terms cancel (an offset as large as what it subtracts from, a sensor range narrower
// than the digits of its ends). Past a ten-thousandth of the span, the 0.01 % the outputs are printed with, no
// figure of them, nor of their bands, means anything.
class Conditioning {
public:
    // One output: the sum of the sizes of its terms, against the span its error is printed with. The name must
    // outlive the check.
    void add(const std::string& output, double terms, double span)
    {
        const double amplification = std::abs(terms) / std::abs(span);
        if (std::isfinite(amplification) && amplification > worst_) {
            worst_ = amplification;
            output_ = &output;
        }
    }

    // Drops the outputs, with a note, when rounding could move one of them beyond what it shows.
    void apply(Design& design) const
    {
        if (!(kRoundings * kUnitRoundoff * worst_ > kPrinted) || design.outputs.empty())
            return;
        const int power = static_cast<int>(std::floor(std::log10(worst_)));
        design.notes.push_back("Progetto mal condizionato: " + *output_ +
                               " dipende dalla piccola differenza di termini circa 10^" + std::to_string(power) +
                               " volte più grandi del suo span, e il solo arrotondamento dei dati la sposta oltre "
                               "la precisione con cui è scritta; uscite e bande non sono calcolabili.");
        design.outputs.clear();
        design.illConditioned = true;
    }

private:
    static constexpr double kRoundings = 16;
    static constexpr double kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;
    static constexpr double kPrinted = 1e-4;

    double worst_ = 0;
    const std::string* output_ = nullptr;
};

// The figures of a stage at position values the search changes part by part, and the worst output error they
// give: what each candidate of the search costs, so nothing in it allocates.
class Evaluator {
public:
    explicit Evaluator(const Stage& stage) : stage_(&stage)
    {
        if (stage.positions.size() > kMaxPositions || stage.figures.size() > kMaxFigures ||
            stage.outputs.size() > kMaxOutputs)
            throw std::length_error("stadio con troppe resistenze o uscite");
        stage.positionValues({}, table_.positions);
        table_.positionCount = stage.positions.size();
        table_.figureCount = stage.figures.size();
        table_.min = stage.sensor.min;
        table_.max = stage.sensor.max;
        for (const StageOutput& output : stage.outputs) {
            const Measure& measure = stage.measureOf(output);
            (measure.end == SensorEnd::Min ? table_.needMin : table_.needMax) = true;
            const double span = output.span > 0 ? output.span : 1;
            // Multiplying is quicker than dividing, where the inverse of the span is a normal number.
            const double perSpan = std::isnormal(1 / span) ? 1 / span : 0;
            table_.outputs[table_.outputCount++] = {measure.figure, measure.end, measure.scale,
                                                    output.wanted,  span,        perSpan};
        }
    }

    static SearchTable::Places placesOf(const PartSpec& part)
    {
        SearchTable::Places places;
        for (const std::size_t p : part.positions)
            places.position.at(places.count++) = static_cast<std::uint8_t>(p);
        return places;
    }

    void set(const PartSpec& part, double value) { table_.set(placesOf(part), value); }

    // What the search calls for each candidate, its searched parts filling these places of `search`, a copy of
    // the table as it stands that the caller keeps while the search runs.
    CandidateError candidateError(std::span<const SearchTable::Places> searched, std::optional<SearchTable>& kept) const
    {
        SearchTable& search = kept.emplace(table_);
        std::ranges::copy(searched, search.searched.begin());
        if (stage_->candidateError)
            return stage_->candidateError(search);
        return [relation = &stage_->relation, table = &search](std::span<const double> values) {
            return table->worstErrorWith(*relation, values);
        };
    }

    // The largest error of the outputs, each against its span or in its own unit without one; NaN where an
    // output is not a finite number.
    double worstError() const { return table_.worstError(stage_->relation); }

    // Every output at the positions as set, with its note where it is not a finite number, and whether rounding
    // alone could move one beyond what it shows.
    void addOutputs(Design& design) const
    {
        Figures figures;
        evaluate(figures);
        Figures sizes;
        if (stage_->termSizes)
            evaluate(sizes, stage_->termSizes);
        Conditioning conditioning;
        design.outputs.reserve(stage_->outputs.size());
        for (std::size_t i = 0; i < stage_->outputs.size(); ++i) {
            const StageOutput& o = stage_->outputs[i];
            const Measure& measure = stage_->measureOf(o);
            const double value = figures.at(measure.end)[measure.figure] * measure.scale;
            Output output = makeOutput(o.name, o.point, value, o.wanted, measure.unit, o.span,
                                       stage_->figures[measure.figure].name, measure.scale);
            output.stageOutput = i;
            if (std::isfinite(output.value) && std::isfinite(output.wanted))
                design.outputs.push_back(std::move(output));
            else
                design.notes.push_back(o.name + " non si può ricalcolare: il risultato non è un numero finito.");
            if (stage_->termSizes)
                conditioning.add(o.name, sizes.at(measure.end)[measure.figure] * measure.scale, o.span);
        }
        conditioning.apply(design);
    }

private:
    // Filled by the relation before they are read.
    struct Figures {
        std::array<double, kMaxFigures> min, max;
        const std::array<double, kMaxFigures>& at(SensorEnd end) const { return end == SensorEnd::Min ? min : max; }
    };

    void evaluate(Figures& figures, const Relation& relation) const
    {
        const std::span<const double> positions(table_.positions.data(), table_.positionCount);
        if (table_.needMin)
            relation(positions, table_.min, std::span<double>(figures.min.data(), table_.figureCount));
        if (table_.needMax)
            relation(positions, table_.max, std::span<double>(figures.max.data(), table_.figureCount));
    }
    void evaluate(Figures& figures) const { evaluate(figures, stage_->relation); }

    const Stage* stage_;
    SearchTable table_;
};

// The parts a stage may have.
constexpr std::size_t kMaxParts = 8;

// A part as chosen, and the value its error is measured against.
struct Chosen {
    PartChoice choice;
    double exact = 0;
};

// The parts of one stage as the search goes: what each got, or nothing yet.
class Choices {
public:
    Choices(const Stage& stage, Series series, std::optional<double> limit)
        : stage_(&stage), series_(series), limit_(limit), evaluator_(stage)
    {
        if (stage.parts.size() > chosen_.size() || stage.hints.parts.size() > searched_.size())
            throw std::length_error("stadio con troppe parti");
        for (std::size_t k = 0; k < stage.hints.parts.size(); ++k)
            searched_[k] = Evaluator::placesOf(stage.parts.at(stage.hints.parts[k]));
    }

    // Fixed and nearest parts: a series value of their own, the search's other parts set around them. With
    // pairs, a nearest part takes the pair nearest its value; true when one of them did.
    bool placeUnsearched(Design& design, bool pairs)
    {
        bool paired = false;
        for (std::size_t i = 0; i < stage_->parts.size(); ++i) {
            const PartSpec& part = stage_->parts[i];
            if (part.role != PartRole::Fixed && part.role != PartRole::Nearest)
                continue;
            if (!usable(design, part.name, part.exact))
                continue;
            const PartChoice choice = pairs && part.role == PartRole::Nearest ? nearestPairChoice(series_, part.exact)
                                                                              : nearestChoice(series_, part.exact);
            if (!representable(choice.value, part.exact)) {
                noteOutOfRange(design, part.name);
                continue;
            }
            paired = paired || choice.paired();
            place(i, choice, part.exact);
        }
        return paired;
    }

    // The searched parts, chosen together for the outputs; false when they got no standard values.
    bool search(Design& design)
    {
        const SearchHints& hints = stage_->hints;
        if (hints.parts.empty())
            return true;
        if (hints.ratio)
            return searchRatio(design);
        for (const std::size_t i : hints.parts)
            if (!finitePositive(stage_->parts[i].exact)) {
                for (const std::size_t j : hints.parts)
                    rounded(design, j);
                return false;
            }
        JointProblem problem;
        problem.parts = hints.parts.size();
        for (std::size_t k = 0; k < hints.parts.size(); ++k)
            problem.exact[k] = stage_->parts[hints.parts[k]].exact;
        problem.worstError = candidateError();
        problem.ideal = hints.ideal;
        problem.bound = hints.bound;
        problem.firstReach = hints.firstReach;
        const JointChoice choice = chooseJointly(problem, series_, limit_);
        const bool found = std::isfinite(choice.worstError);
        bool all = true;
        for (std::size_t k = 0; k < hints.parts.size(); ++k) {
            const std::size_t i = hints.parts[k];
            const double exact = stage_->parts[i].exact;
            all = choose(design, i, found ? choice.parts[k] : nearestChoice(series_, exact), exact) && all;
        }
        return all;
    }

    bool complete() const
    {
        return std::all_of(chosen_.begin(), chosen_.begin() + static_cast<long>(stage_->parts.size()),
                           [](const auto& c) { return c.has_value(); });
    }

    // Whether a nearest part lies off its value, so that a pair may come closer.
    bool nearestOff() const
    {
        for (std::size_t i = 0; i < stage_->parts.size(); ++i)
            if (stage_->parts[i].role == PartRole::Nearest && chosen_[i] &&
                chosen_[i]->choice.value != chosen_[i]->exact)
                return true;
        return false;
    }

    const Evaluator& evaluator() const { return evaluator_; }
    double worstError() const { return evaluator_.worstError(); }

    // The parts in the stage's order, each with the positions it fills.
    std::vector<Part> parts() const
    {
        std::vector<Part> parts;
        parts.reserve(stage_->parts.size());
        for (std::size_t i = 0; i < stage_->parts.size(); ++i) {
            if (!chosen_[i])
                continue;
            const PartSpec& spec = stage_->parts[i];
            const auto& [choice, exact] = *chosen_[i];
            Part& part = parts.emplace_back();
            part.name = spec.name;
            part.value = choice.value;
            part.exact = exact;
            part.unit = "kohm";
            part.error = choice.value / exact - 1;
            if (choice.paired())
                part.combination = Combination{choice.join, choice.first, choice.second};
            part.role = spec.role;
            part.series = series_;
            part.positions.reserve(spec.positions.size());
            for (const std::size_t p : spec.positions)
                part.positions.push_back(stage_->positions[p].name);
            part.description = spec.description;
        }
        return parts;
    }

private:
    CandidateError candidateError()
    {
        return evaluator_.candidateError(std::span(searched_.data(), stage_->hints.parts.size()), search_);
    }

    void place(std::size_t part, const PartChoice& choice, double exact)
    {
        chosen_[part] = Chosen{choice, exact};
        evaluator_.set(stage_->parts[part], choice.value);
    }

    // The part a choice gives, or false (and a note) when it lies beyond the doubles.
    bool choose(Design& design, std::size_t part, const PartChoice& choice, double exact)
    {
        if (!representable(choice.value, exact)) {
            noteOutOfRange(design, stage_->parts[part].name);
            return false;
        }
        place(part, choice, exact);
        return true;
    }

    // The nearest series value on its own, for a part whose companion has no standard value.
    void rounded(Design& design, std::size_t part)
    {
        const PartSpec& spec = stage_->parts[part];
        if (!usable(design, spec.name, spec.exact))
            return;
        const double value = nearestValue(series_, spec.exact);
        if (representable(value, spec.exact))
            place(part, single(SeriesLadder(series_), value), spec.exact);
        else
            noteOutOfRange(design, spec.name);
    }

    // Two parts whose ratio alone sets the outputs: the best pair of the ratio (tried first, so it stays on a
    // tie), then the ratios of the series closest to it from below and from above. The reference is taken as
    // it comes, so its error is zero and the other part carries the ratio error.
    bool searchRatio(Design& design)
    {
        const SearchHints& hints = stage_->hints;
        const std::size_t reference = hints.parts.at(0), other = hints.parts.at(1);
        const std::string name = stage_->parts[other].name + "/" + stage_->parts[reference].name;
        const double ratio = *hints.ratio;
        if (!usable(design, name, ratio))
            return false;
        Pair pair;
        try {
            pair = bestPair(series_, ratio);
        } catch (const std::invalid_argument&) { // the second part would lie beyond the doubles
            noteOutOfRange(design, name);
            return false;
        }
        if (!representable(pair.r2, ratio * pair.r1)) {
            noteOutOfRange(design, name);
            return false;
        }
        const SeriesLadder ladder(series_);
        JointProblem problem;
        problem.parts = 2;
        problem.exact = {pair.r1, pair.r1 * ratio};
        problem.worstError = candidateError();
        problem.ratio = ratio;
        problem.seed = std::array{single(ladder, pair.r1), single(ladder, pair.r2)};
        const JointChoice choice = chooseJointly(problem, series_, limit_);
        const bool found = std::isfinite(choice.worstError);
        const PartChoice first = found ? choice.parts[0] : single(ladder, pair.r1);
        const PartChoice second = found ? choice.parts[1] : single(ladder, pair.r2);
        return choose(design, reference, first, first.value) && choose(design, other, second, ratio * first.value);
    }

    const Stage* stage_;
    Series series_;
    std::optional<double> limit_;
    std::array<std::optional<Chosen>, kMaxParts> chosen_;
    Evaluator evaluator_;
    std::array<SearchTable::Places, kMaxJointParts> searched_{}; // the positions of each searched part
    std::optional<SearchTable> search_; // what the search's candidates are weighed on, while it runs
};

// After the outputs are in: says so when the limit asked for is out of reach.
void checkLimit(Design& design, std::optional<double> limit)
{
    if (limit && !design.outputs.empty() && design.worstError() > *limit + 1e-12)
        design.shortfall = Shortfall{*limit, design.worstError()};
}

} // namespace

Design chooseParts(const Stage& exact, Series series, std::optional<double> maxErrorPercent)
{
    const std::optional<double> limit = limitOf(maxErrorPercent);
    Design design;
    Choices choices(exact, series, limit);
    choices.placeUnsearched(design, false);
    bool complete = choices.search(design) && choices.complete();
    // A nearest part becomes the pair nearest its value where the single one keeps the outputs from the limit.
    if (limit && complete && choices.nearestOff() && !(choices.worstError() <= *limit + 1e-12)) {
        Design other;
        Choices paired(exact, series, limit);
        if (paired.placeUnsearched(other, true) && paired.search(other) && paired.complete() &&
            paired.worstError() < choices.worstError()) {
            design = std::move(other);
            choices = paired;
        }
    }
    design.parts = choices.parts();
    design.voltages = exact.voltages;
    if (complete)
        choices.evaluator().addOutputs(design);
    checkLimit(design, limit);
    return design;
}

bool fitParts(Stage& stage, const Design& design)
{
    if (design.illConditioned || design.parts.size() != stage.parts.size())
        return false;
    for (std::size_t i = 0; i < stage.parts.size(); ++i) {
        const Part& part = design.parts[i];
        for (const std::size_t p : stage.parts[i].positions) {
            if (const auto& pair = part.combination) {
                fillWithPair(stage, p, pair->first, pair->second, pair->join);
                continue;
            }
            for (Resistor& r : stage.resistors)
                if (r.position == p)
                    r.value = part.value;
        }
    }
    return true;
}

std::optional<Stage> withParts(const Stage& exact, const Design& design)
{
    std::optional<Stage> stage = exact;
    if (!fitParts(*stage, design))
        return std::nullopt;
    return stage;
}

} // namespace velandra::standard
