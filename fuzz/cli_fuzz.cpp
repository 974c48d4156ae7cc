// The command-line path in process: arguments -> press -> standard design -> netlist -> JSON.
// Whatever the arguments: no exception escapes, the exit code is in the table, JSON output parses
// and holds no non-finite number, and nothing printed reads inf or nan (but the echo of a usage error).
// Input: the arguments separated by newlines; a --spice file is always redirected to a scratch file.

#include "cli/run.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool readsNonFinite(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string_view word : {"inf", "nan"}) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            const bool startsWord = at == 0 || !std::isalpha(static_cast<unsigned char>(text[at - 1]));
            const std::size_t end = at + word.size();
            const bool endsWord = end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]));
            if (startsWord && endsWord)
                return true;
        }
    }
    return false;
}

void requireFiniteNumbers(const nlohmann::json& value)
{
    if (value.is_number_float())
        require(std::isfinite(value.get<double>()));
    for (const auto& item : value)
        if (value.is_structured())
            requireFiniteNumbers(item);
}

// A private folder for the fuzzing process, removed when it ends.
struct ScratchFolder {
    std::string path = (std::filesystem::temp_directory_path() / "velandra-cli-fuzz-XXXXXX").string();
    ScratchFolder() { require(::mkdtemp(path.data()) != nullptr); }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
};

std::string scratchFile()
{
    static const ScratchFolder folder;
    return folder.path + "/stage.cir";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    arguments.push_back(current);
    bool json = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        json = json || arguments[i] == "--json";
        if (arguments[i] == "--spice" && i + 1 < arguments.size() && arguments[i + 1] != "-")
            arguments[i + 1] = scratchFile();
    }

    std::ostringstream out, err;
    int code = -1;
    try {
        code = velandra::cli::run(arguments, (size & 1) ? "," : ".", out, err);
    } catch (...) {
        std::abort();
    }
    require(code >= 0 && code <= 4);
    if (json && code != 2) {
        const auto parsed = nlohmann::json::parse(out.str(), nullptr, false);
        require(!parsed.is_discarded() && parsed.is_object());
        requireFiniteNumbers(parsed);
    }
    if (code != 2) // a usage error echoes the arguments, which may say anything
        require(!readsNonFinite(out.str()) && !readsNonFinite(err.str()));
    return 0;
}
