#include "core/standard/stage.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace velandra::standard {

std::vector<double> Stage::nominal() const
{
    std::vector<double> values;
    values.reserve(resistors.size());
    for (const Resistor& r : resistors)
        values.push_back(r.value);
    return values;
}

namespace {

// Each position's value from its resistors (zeros in `sums` to begin with): their sum, or for a parallel group
// the inverse of the sum of inverses. The bands run it for every corner.
template <class ValueOf>
void combine(const Stage& stage, ValueOf valueOf, double* sums)
{
    for (std::size_t i = 0; i < stage.resistors.size(); ++i) {
        const std::size_t p = stage.resistors[i].position;
        const double value = valueOf(i);
        sums[p] += stage.positions[p].join == Join::Parallel ? 1 / value : value;
    }
    for (std::size_t p = 0; p < stage.positions.size(); ++p)
        if (stage.positions[p].join == Join::Parallel)
            sums[p] = 1 / sums[p];
}

} // namespace

void Stage::evaluate(std::span<const double> resistorValues, double sensorValue, std::span<double> out) const
{
    if (positions.size() > kMaxPositions || figures.size() > kMaxFigures)
        throw std::length_error("stadio con troppe resistenze o uscite");
    std::array<double, kMaxPositions> sums{};
    combine(
        *this, [&](std::size_t i) { return resistorValues[i]; }, sums.data());
    relation(std::span<const double>(sums.data(), positions.size()), sensorValue, out);
}

void Stage::positionValues(std::span<const double> resistorValues, std::span<double> values) const
{
    std::ranges::fill(values.first(positions.size()), 0.0);
    if (resistorValues.empty())
        combine(
            *this, [&](std::size_t i) { return resistors[i].value; }, values.data());
    else
        combine(
            *this, [&](std::size_t i) { return resistorValues[i]; }, values.data());
}

double Stage::measure(std::span<const double> resistorValues, const Measure& m) const
{
    std::array<double, kMaxFigures> out{};
    evaluate(resistorValues, sensor.at(m.end), std::span<double>(out.data(), figures.size()));
    return out[m.figure] * m.scale;
}

double Stage::output(std::span<const double> resistorValues, const StageOutput& o) const
{
    return measure(resistorValues, measureOf(o));
}

std::optional<std::size_t> Stage::positionIndex(std::string_view name) const
{
    const auto found = std::ranges::find(positions, name, &Position::name);
    if (found == positions.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - positions.begin());
}

circuit::Circuit Stage::circuit() const
{
    circuit::Circuit whole;
    for (const circuit::Element& element : network.elements())
        whole.append(element);
    whole.comment("resistenze (kohm)");
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const Position& position = positions[p];
        std::vector<const Resistor*> members;
        for (const Resistor& r : resistors)
            if (r.position == p)
                members.push_back(&r);
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::string from = position.nodeA, to = position.nodeB;
            if (position.join == Join::Series) {
                if (i > 0)
                    from = position.name + "_n" + std::to_string(i);
                if (i + 1 < members.size())
                    to = position.name + "_n" + std::to_string(i + 1);
            }
            whole.resistor(members[i]->name, from, to, members[i]->value);
        }
    }
    return whole;
}

void fillWithPair(Stage& stage, std::string_view position, double first, double second, Join join)
{
    const std::optional<std::size_t> index = stage.positionIndex(position);
    if (!index)
        throw std::invalid_argument("posizione sconosciuta: " + std::string(position));
    fillWithPair(stage, *index, first, second, join);
}

void fillWithPair(Stage& stage, std::size_t position, double first, double second, Join join)
{
    std::erase_if(stage.resistors, [&](const Resistor& r) { return r.position == position; });
    if (stage.resistors.size() + 2 > kMaxResistors)
        throw std::invalid_argument("troppe resistenze nello stadio");
    Position& filled = stage.positions.at(position);
    filled.join = join;
    stage.resistors.push_back({filled.name + "_1", first, position});
    stage.resistors.push_back({filled.name + "_2", second, position});
}

std::size_t addPosition(Stage& stage, Position position, double kohm)
{
    const std::size_t index = stage.positions.size();
    stage.resistors.push_back({position.name, kohm, index});
    stage.positions.push_back(std::move(position));
    return index;
}

} // namespace velandra::standard
