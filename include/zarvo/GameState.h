#ifndef ZARVO_GAMESTATE_H
#define ZARVO_GAMESTATE_H

#include <zarvo/Animation.h>
#include <zarvo/Camera.h>
#include <zarvo/Collision.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zarvo {

// A game's state as bytes: everything its steps change, written by ZarvoGame::saveState and read
// back by loadState in the same order, so that the engine can put the game back as it was at an
// earlier step and step it again (the sync test). Numbers, enumerations and bools are written
// one by one as their bytes, text and vectors of them with their length, and the engine's plain
// values (Rect, Camera, Animation) as their parts: write a struct of the game's member by member
// (its padding would make equal states differ).
class GameState {
public:
    template <typename T> void write(T value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>,
                      "write numbers, enumerations and bools one by one");
        _bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void write(const std::string& text) {
        write(static_cast<std::uint64_t>(text.size()));
        _bytes += text;
    }
    void write(const Rect& rect) {
        for (float part : {rect.x, rect.y, rect.width, rect.height})
            write(part);
    }
    // Where it is: its view, bounds and size are set once, in init.
    void write(const Camera& camera) {
        write(camera.x());
        write(camera.y());
    }
    void write(const Animation& animation) {
        write(animation.tag());
        write(animation.steps());
    }
    template <typename T> void write(const std::vector<T>& values) {
        write(static_cast<std::uint64_t>(values.size()));
        for (const T& value : values)
            write(value);
    }

    // Reads the next value as it was written; throws std::out_of_range past the end.
    template <typename T> void read(T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>,
                      "read numbers, enumerations and bools one by one");
        take(&value, sizeof value);
    }
    void read(std::string& text) {
        const std::size_t size = length();
        text.assign(_bytes, _read, size);
        _read += size;
    }
    void read(Rect& rect) {
        for (float* part : {&rect.x, &rect.y, &rect.width, &rect.height})
            read(*part);
    }
    void read(Camera& camera) {
        float x, y;
        read(x);
        read(y);
        camera.moveTo(x, y);
    }
    void read(Animation& animation) {
        int tag;
        long long steps;
        read(tag);
        read(steps);
        animation = Animation(tag, steps);
    }
    template <typename T> void read(std::vector<T>& values) {
        values.resize(length());
        for (T& value : values)
            read(value);
    }
    // vector<bool> holds no bools to read into.
    void read(std::vector<bool>& values) {
        values.resize(length());
        for (std::size_t i = 0; i < values.size(); ++i) {
            bool value;
            read(value);
            values[i] = value;
        }
    }

    const std::string& bytes() const { return _bytes; }
    // A CRC-32 of the bytes: equal states give equal checksums on every platform.
    std::uint32_t checksum() const;
    // Reads from the start again.
    void rewind() { _read = 0; }

private:
    void take(void* to, std::size_t size) {
        if (size > _bytes.size() - _read)
            throw std::out_of_range("the game's state was read past its end");
        std::memcpy(to, _bytes.data() + _read, size);
        _read += size;
    }
    std::size_t length() {
        std::uint64_t size;
        read(size);
        if (size > _bytes.size() - _read)
            throw std::out_of_range("the game's state was read past its end");
        return static_cast<std::size_t>(size);
    }

    std::string _bytes;
    std::size_t _read = 0;
};

} // namespace zarvo

#endif
