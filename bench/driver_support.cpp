/*
 * Creates the file a measured program's probe writes to, takes snapshots of it while that writer
 * runs, and gathers text about the programs and the machine. The constructor fills the file before
 * mapping it read-only, and read() relies on the version counter instead of a lock. The remaining
 * functions are independent of the mapping and of one another.
 */
#include "driver_support.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace bench {

ProbeFile::ProbeFile() : _path(_directory.path() / "probe") {
    const int file = open(_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    FrameProbe initial{};
    initial.fps = -1;
    // Writing the whole struct gives the file its length; touching a page of a mapping beyond the
    // file's end raises SIGBUS.
    const bool written = file >= 0 && write(file, &initial, sizeof initial) == sizeof initial;
    void* shared =
        written ? mmap(nullptr, sizeof(FrameProbe), PROT_READ, MAP_SHARED, file, 0) : MAP_FAILED;
    // The mapping outlives the descriptor, so it is closed on success and failure alike.
    if (file >= 0)
        close(file);
    if (shared == MAP_FAILED)
        throw std::runtime_error("cannot set up " + _path.string());
    _probe = static_cast<const FrameProbe*>(shared);
}

ProbeFile::~ProbeFile() {
    munmap(const_cast<FrameProbe*>(_probe), sizeof(FrameProbe));
}

FrameProbe ProbeFile::read() const {
    for (;;) {
        const uint64_t before = __atomic_load_n(&_probe->version, __ATOMIC_ACQUIRE);
        FrameProbe copy;
        copy.version = before;
        copy.frames = __atomic_load_n(&_probe->frames, __ATOMIC_RELAXED);
        copy.firstFrameNs = __atomic_load_n(&_probe->firstFrameNs, __ATOMIC_RELAXED);
        copy.lastFrameNs = __atomic_load_n(&_probe->lastFrameNs, __ATOMIC_RELAXED);
        copy.cpuNs = __atomic_load_n(&_probe->cpuNs, __ATOMIC_RELAXED);
        copy.mainCpuNs = __atomic_load_n(&_probe->mainCpuNs, __ATOMIC_RELAXED);
        copy.fps = __atomic_load_n(&_probe->fps, __ATOMIC_RELAXED);
        for (int i = 0; i < FRAME_PROBE_RING; ++i) {
            const ProbedFrame& slot = _probe->latest[i];
            copy.latest[i] = {__atomic_load_n(&slot.number, __ATOMIC_RELAXED),
                              __atomic_load_n(&slot.presentedNs, __ATOMIC_RELAXED),
                              __atomic_load_n(&slot.pixelsHash, __ATOMIC_RELAXED)};
        }
        // Keeps the field loads above from moving past the second look at the version.
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        // Versions 6 and 6 accept the copy; 6 then 8 means a write came between, and 7 that one
        // was under way, so both retry.
        if (before % 2 == 0 && __atomic_load_n(&_probe->version, __ATOMIC_RELAXED) == before)
            return copy;
    }
}

std::vector<std::pair<std::string, std::string>> namedPrograms(const std::string& list) {
    std::vector<std::string> fields;
    std::stringstream in(list);
    for (std::string field; std::getline(in, field, '|');)
        fields.push_back(field);
    std::vector<std::pair<std::string, std::string>> programs;
    // "a|x|b|y" gives (a, x) and (b, y); a name left without a program is dropped. Writing i + 1
    // avoids the wrap that size() - 1 would have on an empty list.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
        programs.emplace_back(fields[i], fields[i + 1]);
    return programs;
}

std::string processors() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model = "unknown";
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            // Skips the colon and the space after it. The first match is enough, as the line
            // repeats for each processor.
            model = line.substr(line.find(':') + 2);
            break;
        }
    return std::to_string(std::thread::hardware_concurrency()) + " CPUs (" + model + ")";
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    char date[16];
    // The date is in local time; its ten characters and the terminator fit the buffer.
    std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
    return date;
}

} // namespace bench
