#pragma once
// A folder of a test's own under the system's temporary folder, with a name nobody can guess (mkdtemp), removed
// with all it holds when the test is done.

#include <stdlib.h> // mkdtemp

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace velandra::testing {

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "velandra-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::filesystem::filesystem_error("mkdtemp", name, std::error_code(errno, std::generic_category()));
        path_ = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace velandra::testing
