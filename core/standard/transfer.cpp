#include "core/standard/transfer.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/standard/number_text.h"
#include "core/standard/tolerance.h"

namespace velandra::standard {
namespace {

std::optional<double> finite(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

double outputAt(const Stage& stage, std::span<const double> values, double sensor)
{
    std::array<double, kMaxFigures> figures{};
    stage.evaluate(values, sensor, std::span<double>(figures.data(), stage.figures.size()));
    return figures[stage.transfer.figure] * stage.transfer.scale;
}

} // namespace

TransferTable transferTable(const Stage& exact, const Stage* standard, std::optional<double> tolerance, int steps)
{
    if (steps < 1 || steps > kMaxTransferSteps)
        throw std::invalid_argument("il numero di passi deve essere compreso tra 1 e 10000");
    if (tolerance) {
        if (!standard)
            throw std::invalid_argument("la tolleranza vale solo per i valori standard");
        requireTolerance(*tolerance);
    }

    TransferTable table;
    const Sensor& sensor = exact.sensor;
    const Transfer& out = exact.transfer;
    const auto column = [&](std::string_view what) {
        return exact.figures.at(out.figure).name + " " + std::string(what) + " [" + out.unit + "]";
    };
    table.header = {sensor.name + " [" + sensor.unit + "]", column("esatta")};
    if (standard)
        table.header.push_back(column("standard"));
    if (tolerance) {
        table.header.push_back(column("min"));
        table.header.push_back(column("max"));
    }

    const std::vector<double> exactValues = exact.nominal();
    const std::vector<double> standardValues = standard ? standard->nominal() : std::vector<double>{};
    std::size_t missing = 0;
    const auto cell = [&](double value) {
        const auto result = finite(value);
        if (!result)
            ++missing;
        return result;
    };
    table.rows.reserve(static_cast<std::size_t>(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        // The last row lands on the maximum itself, not on a rounded sum.
        const double x = k == steps ? sensor.max : sensor.min + (sensor.max - sensor.min) * k / steps;
        std::vector<std::optional<double>> row{cell(x), cell(outputAt(exact, exactValues, x))};
        if (standard)
            row.push_back(cell(outputAt(*standard, standardValues, x)));
        if (tolerance) {
            double low = std::numeric_limits<double>::infinity(), high = -low;
            bool allFinite = true;
            forEachCorner(*standard, *tolerance, [&](Corner, std::span<const double> values) {
                const double value = outputAt(*standard, values, x);
                allFinite = allFinite && std::isfinite(value);
                low = std::min(low, value);
                high = std::max(high, value);
            });
            row.push_back(cell(allFinite ? low : NAN));
            row.push_back(cell(allFinite ? high : NAN));
        }
        table.rows.push_back(std::move(row));
    }
    if (missing > 0)
        table.notes.push_back("Tabella: " + std::to_string(missing) +
                              (missing == 1 ? " valore non è un numero finito e resta vuoto."
                                            : " valori non sono numeri finiti e restano vuoti."));
    return table;
}

std::string formatCsv(const TransferTable& table)
{
    std::string text;
    const auto line = [&](const auto& cells, auto&& write) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += ',';
            write(cells[i]);
        }
        text += '\n';
    };
    line(table.header, [&](const std::string& name) { text += name; });
    for (const auto& row : table.rows)
        line(row, [&](const std::optional<double>& value) {
            if (value)
                text += plainText(*value);
        });
    return text;
}

} // namespace velandra::standard
