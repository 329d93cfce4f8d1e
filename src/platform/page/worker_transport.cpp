// The browser build's way to the FM driver: the driver runs as the page's Web
// Worker. Running "sbfmdrv.com" starts the worker (or, with "/u", ends it);
// the worker then holds the first driver vector, and each call through it is
// one message to the worker and one reply, the program suspended meanwhile.
// The status byte's values come back as messages and the page writes them
// into the program's byte.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/page/page.h"

// The page's side (web/library_page.js).
extern "C" {
int verbora_worker_start();  // suspends until the worker serves; 1 when it does
void verbora_worker_stop();
int verbora_worker_running();
// Suspends until the worker answered; the answer is AX, or -1 when it is gone.
int verbora_worker_call(int bx, int ax, int cx, int dx, const uint8_t *payload, int size);
void verbora_worker_status_at(uint8_t *byte);  // nullptr: no byte
}

namespace platform {

namespace {

namespace proto = fmdriver::protocol;

constexpr uint8_t workerVector = proto::firstVector;
constexpr uint16_t versionFunction = 0;
constexpr uint16_t statusFunction = 1;
constexpr uint16_t stopFunction = 7;

bool namesDriver(std::string_view path) {
    std::string name(path.substr(path.find_last_of('/') + 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "sbfmdrv.com";
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

class WorkerTransport : public ResidentTransport {
public:
    bool connect(uint8_t vector, proto::Greeting &greeting) override {
        if (vector != workerVector || !verbora_worker_running()) return false;
        int version = verbora_worker_call(versionFunction, 0, 0, 0, nullptr, 0);
        if (version < 0) return false;
        greeting = {};
        std::copy(std::begin(proto::identification), std::end(proto::identification),
                  greeting.identification);
        greeting.versionMajor = static_cast<uint8_t>(version >> 8);
        greeting.versionMinor = static_cast<uint8_t>(version);
        greeting.vector = vector;
        connected_ = true;
        return true;
    }

    bool isConnected(uint8_t vector) override {
        return vector == workerVector && connected_ && verbora_worker_running();
    }

    bool call(uint8_t vector, const ResidentCall &call, proto::Reply &reply) override {
        if (!isConnected(vector)) return false;
        const proto::Request &request = call.request;
        if (request.bx == statusFunction) {
            verbora_worker_status_at(call.statusByte ? call.statusByte->host : nullptr);
        }
        int ax = verbora_worker_call(request.bx, request.ax, request.cx, request.dx, call.payload,
                                     static_cast<int>(call.payloadSize));
        if (ax < 0) return false;
        reply = {proto::replyMagic, static_cast<uint16_t>(ax), 0};
        return true;
    }

    // As with the resident program: a client that goes away stops its music
    // and lets its status byte go.
    void disconnect(uint8_t vector) override {
        if (vector != workerVector || !connected_) return;
        connected_ = false;
        verbora_worker_status_at(nullptr);
        if (verbora_worker_running()) verbora_worker_call(stopFunction, 0, 0, 0, nullptr, 0);
    }

    bool runProgram(std::string_view path, std::string_view commandLine, int &exitCode) override {
        if (!namesDriver(path)) return false;
        std::string_view parameters = trimmed(commandLine);
        exitCode = 0;
        if (parameters.empty()) {
            if (!verbora_worker_running() && !verbora_worker_start()) exitCode = 1;
        } else if (parameters == "/u" || parameters == "/U") {
            connected_ = false;
            verbora_worker_status_at(nullptr);
            verbora_worker_stop();
        } else {
            exitCode = 1;
        }
        return true;
    }

private:
    bool connected_ = false;
};

}  // namespace

std::unique_ptr<ResidentTransport> makeWorkerTransport() {
    return std::make_unique<WorkerTransport>();
}

}  // namespace platform
