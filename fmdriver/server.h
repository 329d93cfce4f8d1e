// The resident driver: serves driver calls on one vector socket.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fmdriver/player.h"
#include "fmdriver/protocol/protocol.h"
#include "fmdriver/watch.h"

namespace fmdriver {

using protocol::driverVersionMajor;
using protocol::driverVersionMinor;

// Binds and listens on the first free vector of `directory`, replacing a
// stale socket nobody answers on. Returns the listening socket or -1.
int bindFreeVector(const protocol::RuntimeDirectory &directory, uint8_t &vector,
                   std::string *reason);

class Server {
public:
    // Takes over `listenFd`; the socket file at `socketPath` is removed on exit.
    Server(int listenFd, uint8_t vector, std::string socketPath, Player &player);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Serves until an unload call, until `stopFd` becomes readable, or, with
    // a watch, until one of its files is removed or replaced.
    void run(int stopFd, FileWatch *watch = nullptr);

    // One pass of that loop: waits at most TIMEOUTMS (-1: for ever) for
    // something to do and does it. False once the service is to end.
    bool serveOnce(int stopFd, FileWatch *watch, int timeoutMs);

private:
    // Requests arrive in pieces: each client's bytes gather here until a whole
    // request is in, so that a slow client never holds up the others.
    struct Client {
        int fd;
        int id;
        std::vector<uint8_t> received;
        int passedFd = -1;  // a descriptor that came with the request being gathered
        // The client's own status byte (function 1): written only while the
        // chip plays this client's song.
        int statusFd = -1;
        uint32_t statusOffset = 0;
    };
    static constexpr size_t maxClients = 32;

    void acceptClient();
    // False when the connection is to be closed.
    bool receiveFrom(Client &client);
    bool serveGathered(Client &client);
    uint16_t dispatch(Client &client, const protocol::Request &request,
                      std::vector<uint8_t> &payload, int &passedFd);
    uint16_t setStatusByte(Client &client, const protocol::Request &request, int &passedFd);
    uint16_t play(Client &client, std::vector<uint8_t> &payload);
    // The player writes the status into the music owner's byte, and only there.
    void followOwner(const Client *owner);
    bool ownsChip(const Client &client) const {
        return musicOwner_ == 0 || musicOwner_ == client.id;
    }
    void dropClient(size_t index);

    int listenFd_;
    uint8_t vector_;
    std::string socketPath_;
    ino_t socketInode_ = 0;
    Player &player_;
    std::vector<Client> clients_;
    std::vector<uint8_t> scratch_;  // where each read lands first
    int nextClientId_ = 1;
    // The client whose song the chip plays, or played last: the last one to
    // start a song. Another client's stop, reset or pause leaves it alone.
    int musicOwner_ = 0;
    bool unloading_ = false;
};

}  // namespace fmdriver
