// Every test program gets a temporary directory of its own, so tests that run
// side by side (ctest -j, or several checkouts on one machine) never write the
// same scratch file. testing::TempDir() answers it through TEST_TMPDIR; the
// directory goes when the program that made it ends.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateTempDirectory {
    std::string path;
    pid_t owner = getpid();

    PrivateTempDirectory() {
        std::string pattern = "/tmp/vt-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        path = pattern;
        setenv("TEST_TMPDIR", (path + "/").c_str(), 1);
    }
    ~PrivateTempDirectory() {
        // A forked child that ends through exit() must not take it away.
        if (path.empty() || getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

PrivateTempDirectory privateTempDirectory;

}  // namespace
