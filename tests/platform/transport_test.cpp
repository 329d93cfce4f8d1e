// The vector calls through a transport of the test's own, with no socket: what
// a second transport (a browser worker) sees and must do.
#include "platform/dos/transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fmdriver/protocol/protocol.h"
#include "platform/boot/testing.h"
#include "platform/dos/dos.h"
#include "platform/dos/vectors_internal.h"

namespace {

namespace proto = fmdriver::protocol;
using platform::FarPointer;
using platform::Registers;

// Puts a resident program made of plain C++ behind the platform's vector calls and records what
// reaches it. The platform owns the transport, while the record belongs to the fixture, so counts
// can still be read after the transport has been replaced. SetUp installs the transport and starts
// the program through Exec; the tests then use GetIntVec, ReadMemory and Intr as a DOS program
// would and compare the record with what came back.
struct Seen {
    int connects = 0;
    int disconnects = 0;
    std::vector<proto::Request> requests;
    std::vector<std::vector<uint8_t>> payloads;
    uint8_t *statusByte = nullptr;  // where the resident program writes the status
    std::vector<std::string> runs;
};

// A resident program on vector 0x9C that lives in the test: it answers AX + 1,
// breaks the link on function 9, answers function 11 with something that is
// no reply, and starts when Exec runs "sbfmdrv.com".
class InProcessTransport final : public platform::ResidentTransport {
public:
    explicit InProcessTransport(Seen &seen) : seen_(seen) {}

    // Refuses every vector but 0x9C, and that one too until runProgram has started the program.
    bool connect(uint8_t vector, proto::Greeting &greeting) override {
        if (vector != 0x9C || !started_) return false;
        ++seen_.connects;
        std::memcpy(greeting.identification, proto::identification, 5);
        greeting.vector = vector;
        linked_ = true;
        return true;
    }
    bool isConnected(uint8_t) override { return linked_; }
    bool call(uint8_t, const platform::ResidentCall &call, proto::Reply &reply) override {
        seen_.requests.push_back(call.request);
        // Copies the bytes, so a test can examine them after the call has returned.
        seen_.payloads.emplace_back(call.payload, call.payload + call.payloadSize);
        // A call without a status byte leaves the earlier address in the record.
        if (call.statusByte) seen_.statusByte = call.statusByte->host;
        // The request is recorded before the link breaks, so failed calls show up in it too. False
        // means that no reply came, unlike function 11, where one comes with the wrong magic.
        if (call.request.bx == 9) return false;
        uint32_t magic = call.request.bx == 11 ? 0 : proto::replyMagic;  // 11: not a reply
        reply = {magic, static_cast<uint16_t>(call.request.ax + 1), 0};
        return true;
    }
    void disconnect(uint8_t) override {
        ++seen_.disconnects;
        linked_ = false;
    }
    bool runProgram(std::string_view path, std::string_view commandLine, int &exitCode) override {
        // False tells Exec that the program isn't handled here, and it goes on to a child process.
        if (!path.ends_with("sbfmdrv.com")) return false;
        seen_.runs.push_back(std::string(commandLine));
        // An empty command line starts the program; one with text, such as " /u", leaves it not
        // started, and later connects fail.
        started_ = commandLine.empty();
        exitCode = 7;
        return true;
    }
    // Loses the link without a disconnect call, as if the other side had gone away.
    void dropLink() { linked_ = false; }

private:
    Seen &seen_;
    bool linked_ = false;
    bool started_ = false;
};

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::startScript("");
        auto owned = std::make_unique<InProcessTransport>(seen_);
        // Taken before the move, since owned is empty afterwards. The pointer is good until
        // another transport is set.
        transport_ = owned.get();
        platform::setResidentTransport(std::move(owned));
        // Each test therefore begins with one entry in runs and no link yet.
        platform::Exec("/nowhere/sbfmdrv.com", "");
    }
    void TearDown() override {
        platform::detail::resetVectorsAndMemory();
        platform::setResidentTransport(nullptr);
    }
    static Registers call(uint16_t bx, uint16_t ax = 0, uint16_t cx = 0, uint16_t dx = 0) {
        Registers regs;
        regs.bx = bx;
        regs.ax = ax;
        regs.cx = cx;
        regs.dx = dx;
        return regs;
    }
    static std::string identificationOf(uint8_t vector) {
        FarPointer address = platform::GetIntVec(vector);
        address.offset = static_cast<uint16_t>(address.offset + proto::identificationOffset);
        // The question marks tell bytes that were not written from bytes read as zero.
        std::string bytes(5, '?');
        platform::ReadMemory(address, bytes.data(), bytes.size());
        return bytes;
    }

    Seen seen_;
    InProcessTransport *transport_ = nullptr;
};

TEST_F(TransportTest, ExecOfTheDriverProgramStartsItWithoutAChildProcess) {
    ASSERT_EQ(seen_.runs, std::vector<std::string>{""});
    EXPECT_EQ(platform::DosError, 0);
    EXPECT_EQ(platform::DosExitCode(), 7);
    platform::Exec("/nowhere/sbfmdrv.com", " /u");
    EXPECT_EQ(seen_.runs.back(), " /u");
    // Another program is still a child process: this one does not exist.
    platform::Exec("/nowhere/other.com", "");
    // DOS error 2 is "file not found". The count of runs below stays at 2, as the transport turned
    // this program down.
    EXPECT_EQ(platform::DosError, 2);
    EXPECT_EQ(seen_.runs.size(), 2u);
}

TEST_F(TransportTest, ReadingTheVectorTakesTheGreetingOnceWhileTheLinkStands) {
    EXPECT_EQ(identificationOf(0x9C), "FMDRV");
    EXPECT_EQ(identificationOf(0x9C), "FMDRV");
    EXPECT_EQ(seen_.connects, 1);
    transport_->dropLink();
    EXPECT_EQ(identificationOf(0x9C), "FMDRV");
    EXPECT_EQ(seen_.connects, 2);
    // Nothing answers on 0x9D, so the five bytes read as zeros.
    EXPECT_EQ(identificationOf(0x9D), std::string(5, '\0'));
}

TEST_F(TransportTest, ACallCarriesTheRegistersAndThePayloadAndAnswersTheReply) {
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(64, segment), 0);
    uint8_t *block = platform::BlockPointer(segment);
    // Each byte holds its own offset, so the payload shows which part of the block it was cut
    // from.
    for (int i = 0; i < 64; ++i) block[i] = static_cast<uint8_t>(i);
    // BX is 2, AX the offset 16, CX the count 2 and DX the segment. Two instruments of 16 bytes
    // make a payload of 32, from offset 16 to 47, and the answer is 16 + 1 = 17.
    Registers instruments = call(2, 16, 2, segment);
    platform::Intr(0x9C, instruments);
    EXPECT_EQ(instruments.ax, 17);
    ASSERT_EQ(seen_.requests.size(), 1u);
    const proto::Request &sent = seen_.requests[0];
    EXPECT_EQ(sent.magic, proto::requestMagic);
    EXPECT_EQ(sent.bx, 2);
    EXPECT_EQ(sent.cx, 2);
    EXPECT_EQ(sent.dx, segment);
    EXPECT_EQ(sent.payloadLength, 32u);
    ASSERT_EQ(seen_.payloads[0].size(), 32u);
    EXPECT_EQ(seen_.payloads[0].front(), 16);
    EXPECT_EQ(seen_.payloads[0].back(), 47);
}

TEST_F(TransportTest, TheStatusByteTheTransportWritesIsTheProgramsByte) {
    uint16_t segment = 0;
    ASSERT_EQ(platform::AllocateBlock(16, segment), 0);
    // AX and DX give the address of the status byte, offset 3 in the new block.
    Registers regs = call(1, 3, 0, segment);
    platform::Intr(0x9C, regs);
    ASSERT_NE(seen_.statusByte, nullptr);
    *seen_.statusByte = 0x66;  // a status message arrived
    EXPECT_EQ(platform::BlockPointer(segment)[3], 0x66);
    Registers withdraw = call(1);
    // Cleared first because the transport notes an address only when a call brings one; if it
    // stays null, the withdrawing call brought none.
    seen_.statusByte = nullptr;
    platform::Intr(0x9C, withdraw);
    EXPECT_EQ(seen_.statusByte, nullptr);
}

TEST_F(TransportTest, ABrokenCallAnswersAnErrorAndLetsTheLinkGo) {
    int round = 0;
    // Both failures must end alike. In round 1 the call links (1 connect) and breaks, and reading
    // the vector links again (2). Round 2 starts on that link, breaks it and ends at 3 connects,
    // hence round + 1.
    for (uint16_t function : {9, 11}) {
        ++round;
        Registers broken = call(function, 5);
        platform::Intr(0x9C, broken);
        EXPECT_EQ(broken.ax, proto::errorAnswer) << function;
        EXPECT_EQ(seen_.disconnects, round) << function;
        EXPECT_EQ(identificationOf(0x9C), "FMDRV");
        EXPECT_EQ(seen_.connects, round + 1) << function;
    }
}

TEST_F(TransportTest, AnotherTransportLetsTheOldLinksGo) {
    // Opens a link first; without one there would be nothing to disconnect.
    EXPECT_EQ(identificationOf(0x9C), "FMDRV");
    platform::setResidentTransport(nullptr);
    EXPECT_EQ(seen_.disconnects, 1);
}

}  // namespace
