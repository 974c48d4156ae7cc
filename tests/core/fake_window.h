#pragma once
// A calculator window made of maps, recording every message and result write.

#include "calculate.h"
#include "sensors.h"

#include <map>
#include <string>
#include <vector>

namespace velandra::testing {

class FakeWindow : public CalculatorWindow {
public:
    explicit FakeWindow(const CalculatorDefinition& calculator, std::string symbol = ".") : symbol_(std::move(symbol))
    {
        for (const FieldDefinition& field : calculator.fields)
            boxes[std::string(field.box)] = std::string(field.defaultText);
    }

    std::string boxText(std::string_view box) const override
    {
        ++reads[std::string(box)];
        return boxes.at(std::string(box));
    }
    void setResultText(std::string_view box, const std::string& text) override { results[std::string(box)] = text; }
    std::string decimalSymbol() const override { return symbol_; }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    // Sets a box by the name of the variable it feeds, e.g. set(calc, "Vomin", "").
    void set(const CalculatorDefinition& calculator, std::string_view variable, std::string text)
    {
        for (const FieldDefinition& field : calculator.fields)
            if (calculator.variableName(field.variable) == variable)
                boxes.at(std::string(field.box)) = std::move(text);
    }

    std::map<std::string, std::string> boxes;
    std::map<std::string, std::string> results;
    std::vector<std::string> messages;
    mutable std::map<std::string, int> reads; // how often the sequence read each box

private:
    std::string symbol_;
};

} // namespace velandra::testing
