// The backend the machine runs on, and the one that stands in before any is set.
#include <memory>

#include "platform/dos/console.h"
#include "platform/dos/machine.h"

namespace platform::detail {

namespace {

// Time moves only when the program delays or polls in vain, and the first empty poll halts with
// 64, so a loop waiting for a key ends instead of spinning.
class NoInputBackend : public Backend {
public:
    int openScreen(std::string &) override { return 0; }
    void closeScreen() override {}
    void emptyPoll() override {
        ++clock_;
        platformMessage("script: out of input");
        Halt(64);
    }
    void delay(unsigned milliseconds) override { clock_ += milliseconds; }
    uint64_t clockMs() override { return clock_; }
    bool virtualTime() const override { return true; }

private:
    uint64_t clock_ = 0;
};

std::unique_ptr<Backend> &activeBackend() {
    static std::unique_ptr<Backend> active;
    return active;
}

}  // namespace

// The reference lasts only until the next setBackend, which destroys the object it replaces.
Backend &backend() {
    auto &active = activeBackend();
    if (!active) active = std::make_unique<NoInputBackend>();
    return *active;
}

void setBackend(std::unique_ptr<Backend> backend) {
    activeBackend() = std::move(backend);
}

}  // namespace platform::detail
