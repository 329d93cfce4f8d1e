// The Node build of the game has the script backend only: without a script
// there is no screen to open, as for the native program without a display.
#include "platform/backend/backend.h"

namespace platform::detail {

namespace {

class NoScreen : public Backend {
public:
    int openScreen(std::string &reason) override {
        reason = "no display";
        return -2;
    }
    void closeScreen() override {}
    void emptyPoll() override {}
    void delay(unsigned milliseconds) override { clock_ += milliseconds; }
    uint64_t clockMs() override { return clock_; }
    bool virtualTime() const override { return false; }

private:
    uint64_t clock_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend() {
    return std::make_unique<NoScreen>();
}

}  // namespace platform::detail
