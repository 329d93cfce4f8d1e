// The include-layering check: reads every #include "..." of src/ and
// fmdriver/ under ROOT and fails on an include that runs from a lower room to
// a higher one or sideways, or that closes a cycle between folders, naming
// the file and line. The order of the rooms is written here and only here.
//
//   layering ROOT
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lowest floor first. A room may include itself and the rooms of the floors
// below its own, nothing on its own floor or above.
// The ground floor's rooms are folders of platform/, which holds nothing else.
const std::vector<std::vector<std::string>> floors = {
    {"fmdriver/protocol", "wordcheck", "files"},  // wire protocol; word list checks; outside files
    {"platform/graphics", "fmdriver"},            // the graphics library; the driver program
    {"platform/backend"},                         // the backend interface and its input state
    {"platform/dos"},                             // the DOS machine and its run-time library
    {"platform/script", "platform/window", "platform/page"},  // the backends
    {"platform/boot"},                            // start-up: the backend picked, tests' hooks
    {"pointer", "pictures", "sound", "game"},     // pointer, pictures, music and tunes, game state
    {"widgets"},                               // buttons, dialogs, text entry, help pages
    {"launch", "words"},                       // the start-up music question; questions
    {"setup"},                                 // the setup dialogs and the category chooser
    {"board", "solitaire"},                    // the two games
    {"shell", "tools"},                        // lexigame, drvload, drvunload
};

struct Include {
    std::string file;  // relative to ROOT
    int line;
    std::string target;  // as written between the quotes
    std::string from, to;
};

std::optional<int> floorOf(const std::string &room) {
    for (std::size_t i = 0; i < floors.size(); ++i) {
        if (std::find(floors[i].begin(), floors[i].end(), room) != floors[i].end()) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// The room of a path below src/ or fmdriver/ ("board/x.h", "fmdriver/protocol/p.h",
// "platform/dos/dos.h"): the folder of its first two names where that is a
// room of two names, else the folder of its first name. A file directly in
// a folder whose rooms have two names ("platform/x.h") is in that folder,
// which has no place.
std::string roomOfPath(const std::string &path) {
    std::size_t slash = path.find('/');
    if (slash == std::string::npos) return "";
    std::size_t second = path.find('/', slash + 1);
    if (second != std::string::npos && floorOf(path.substr(0, second))) {
        return path.substr(0, second);
    }
    return path.substr(0, slash);
}

std::string roomOfFile(const std::string &relative) {
    if (relative.starts_with("src/")) return roomOfPath(relative.substr(4));
    return roomOfPath(relative);
}

bool isSource(const fs::path &path) {
    static const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".inc"};
    return extensions.count(path.extension().string()) != 0;
}

// The name of a quoted #include on LINE, or nothing.
std::optional<std::string> quotedInclude(const std::string &line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"') return std::nullopt;
    std::size_t end = line.find('"', at + 1);
    if (end == std::string::npos) return std::nullopt;
    return line.substr(at + 1, end - at - 1);
}

std::vector<Include> readIncludes(const fs::path &root) {
    std::vector<Include> includes;
    for (const char *top : {"src", "fmdriver"}) {
        if (!fs::is_directory(root / top)) continue;
        std::vector<fs::path> files;
        for (const auto &entry : fs::recursive_directory_iterator(root / top)) {
            if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path &path : files) {
            std::string relative = fs::relative(path, root).generic_string();
            std::ifstream in(path);
            std::string text;
            int line = 0;
            while (std::getline(in, text)) {
                ++line;
                std::optional<std::string> target = quotedInclude(text);
                if (!target) continue;
                includes.push_back(
                    {relative, line, *target, roomOfFile(relative), roomOfPath(*target)});
            }
        }
    }
    return includes;
}

// What is wrong with INCLUDE, or nothing.
std::optional<std::string> fault(const Include &include) {
    std::optional<int> from = floorOf(include.from);
    if (!from) return "the folder " + include.from + " has no place among the rooms";
    if (include.to == include.from) return std::nullopt;
    std::optional<int> to = floorOf(include.to);
    if (!to) return "includes \"" + include.target + "\", which is in no room";
    if (*to > *from) return include.from + " includes the higher room " + include.to;
    if (*to == *from) return include.from + " includes " + include.to + " on its own floor";
    return std::nullopt;
}

// Cycles in the folder graph, each reported once with the includes that make it.
int reportCycles(const std::vector<Include> &includes) {
    std::map<std::string, std::map<std::string, const Include *>> edges;
    for (const Include &include : includes) {
        if (include.to.empty() || include.to == include.from) continue;
        edges[include.from].emplace(include.to, &include);
    }
    std::set<std::vector<std::string>> seen;
    int cycles = 0;
    std::vector<std::string> path;
    std::function<void(const std::string &)> walk = [&](const std::string &room) {
        path.push_back(room);
        for (const auto &[next, include] : edges[room]) {
            auto back = std::find(path.begin(), path.end(), next);
            if (back != path.end()) {
                std::vector<std::string> cycle(back, path.end());
                std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()),
                            cycle.end());
                if (!seen.insert(cycle).second) continue;
                ++cycles;
                std::string shown;
                for (const std::string &r : cycle) shown += r + " -> ";
                std::cerr << "cycle between folders: " << shown << cycle.front() << "\n";
                for (std::size_t i = 0; i < cycle.size(); ++i) {
                    const Include *edge = edges[cycle[i]][cycle[(i + 1) % cycle.size()]];
                    std::cerr << "  " << edge->file << ":" << edge->line << ": #include \""
                              << edge->target << "\"\n";
                }
            } else if (path.size() <= edges.size()) {
                walk(next);
            }
        }
        path.pop_back();
    };
    for (const auto &[room, targets] : edges) walk(room);
    return cycles;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: layering ROOT\n";
        return 2;
    }
    fs::path root = argv[1];
    if (!fs::is_directory(root / "src")) {
        std::cerr << "layering: " << root.string() << " has no src/ folder\n";
        return 2;
    }
    std::vector<Include> includes = readIncludes(root);
    int faults = 0;
    for (const Include &include : includes) {
        if (std::optional<std::string> why = fault(include)) {
            std::cerr << include.file << ":" << include.line << ": " << *why << ": #include \""
                      << include.target << "\"\n";
            ++faults;
        }
    }
    faults += reportCycles(includes);
    if (faults) {
        std::cerr << "layering: " << faults << " fault(s) in " << includes.size() << " includes\n";
        return 1;
    }
    std::cout << "layering: " << includes.size() << " includes, none upward or sideways\n";
    return 0;
}
