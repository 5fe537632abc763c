/*
 * Reads an Aseprite sheet, a JSON file and the image it names, into frames, tags and one bitmap,
 * and draws single frames from it. The work of load runs in a fixed order: parse, read the frames,
 * read the tags, which need the number of frames, load the image, then hold the sizes against it.
 * The helpers throw a Fault at the first thing wrong, and load alone catches it and turns it into
 * the error text and a log line. The members are filled after the last check, so a sheet holds
 * either frames and their image or neither, which draw relies on.
 */
#include "FileContent.h"
#include "ParseJson.h"
#include "Parts.h"

#include <zarvo/Misc.h>
#include <zarvo/SpriteSheet.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

namespace zarvo {

namespace {

using Json = nlohmann::json;

// Far above a sheet of a few thousand frames; what a reader of it may hold in memory.
const std::size_t SHEET_FILE_LIMIT = 16 << 20;
const std::uintmax_t IMAGE_FILE_LIMIT = 64 << 20;
// Aseprite's own limits: sizes and positions in pixels, durations in milliseconds, repeats.
const int MOST_PIXELS = 65535;
const int MOST_MILLISECONDS = 65535;
const int MOST_REPEATS = 65535;
// The largest texture side of today's graphics cards: a sheet beyond it could not be drawn from
// one texture, and a few bytes of PNG could otherwise ask for gigabytes of pixels.
const std::uint32_t MOST_IMAGE_SIDE = 16384;

// What is wrong with the file, thrown from where it is found up to load.
struct Fault {
    // The message without the file's name, which load puts in front. Fault does not derive from
    // std::exception, so a handler for that type lets it pass.
    std::string what;
};

[[noreturn]] void fault(const std::string& what) {
    throw Fault{what};
}

std::string inQuotes(const std::string& text) {
    return "\"" + oneLine(text) + "\"";
}

// Dumped as JSON, so that a message tells the string "12", shown with its quotes, from the number
// 12.
std::string shown(const Json& value) {
    return oneLine(value.dump());
}

// Gives a reference into `object`, good only while the parsed sheet lives. `where` names the place
// in the file and ends without a space or colon: each message adds its own.
const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end())
        fault(where + " has no \"" + key + "\"");
    return *found;
}

const Json& objectMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_object())
        fault(where + ": \"" + key + "\" is " + shown(value) + ", not an object");
    return value;
}

std::string textMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_string())
        fault(where + ": \"" + key + "\" is " + shown(value) + ", not a string");
    return value.get<std::string>();
}

bool booleanMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_boolean())
        fault(where + ": \"" + key + "\" is " + shown(value) + ", not true or false");
    return value.get<bool>();
}

bool inRange(const Json& value, int least, int most) {
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(most) &&
               static_cast<std::int64_t>(value.get<std::uint64_t>()) >= least;
    return value.is_number_integer() && value.get<std::int64_t>() >= least &&
           value.get<std::int64_t>() <= most;
}

// A number written with a fraction is refused even when it is whole, as 8.0 is: the JSON library
// keeps it as a float, which inRange does not take.
int wholeMember(const Json& object, const char* key, int least, int most,
                const std::string& where) {
    const Json& value = member(object, key, where);
    if (!inRange(value, least, most))
        fault(where + ": \"" + key + "\" is " + shown(value) + ", not a whole number from " +
              std::to_string(least) + " to " + std::to_string(most));
    return value.get<int>();
}

std::string sizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Takes one frame from its JSON entry; `where` is the start of each message about it. The caller
// gives the name, since the list form holds it in the entry and the object form in the key.
SpriteFrame readFrame(const Json& entry, std::string name, const std::string& where) {
    if (!entry.is_object())
        fault(where + " is " + shown(entry) + ", not an object");
    if (booleanMember(entry, "rotated", where))
        fault(where + " is rotated, which Aseprite does not export");
    // The value is not kept. The call only makes sure that the member is there and is true or
    // false.
    booleanMember(entry, "trimmed", where);
    SpriteFrame frame;
    frame.name = std::move(name);
    const Json& rect = objectMember(entry, "frame", where);
    const std::string inRect = where + " \"frame\"";
    frame.x = wholeMember(rect, "x", 0, MOST_PIXELS, inRect);
    frame.y = wholeMember(rect, "y", 0, MOST_PIXELS, inRect);
    frame.w = wholeMember(rect, "w", 1, MOST_PIXELS, inRect);
    frame.h = wholeMember(rect, "h", 1, MOST_PIXELS, inRect);
    const Json& source = objectMember(entry, "sourceSize", where);
    const std::string inSource = where + " \"sourceSize\"";
    frame.sourceW = wholeMember(source, "w", 1, MOST_PIXELS, inSource);
    frame.sourceH = wholeMember(source, "h", 1, MOST_PIXELS, inSource);
    // Not rotated, the trimmed part is as large in the sprite as in the image.
    const Json& part = objectMember(entry, "spriteSourceSize", where);
    const std::string inPart = where + " \"spriteSourceSize\"";
    frame.offsetX = wholeMember(part, "x", 0, frame.sourceW - frame.w, inPart);
    frame.offsetY = wholeMember(part, "y", 0, frame.sourceH - frame.h, inPart);
    // The size is given twice in the file, here and in "frame". draw uses one size for both the
    // source region and the place in the sprite, so the two must agree.
    const int partW = wholeMember(part, "w", 1, MOST_PIXELS, inPart);
    const int partH = wholeMember(part, "h", 1, MOST_PIXELS, inPart);
    if (partW != frame.w || partH != frame.h)
        fault(inPart + " is " + sizeText(partW, partH) + ", the frame " +
              sizeText(frame.w, frame.h));
    frame.durationMs = wholeMember(entry, "duration", 1, MOST_MILLISECONDS, where);
    return frame;
}

// Aseprite's json-array (a list of frames, each with its "filename") or json-hash (an object
// keyed by the file names, given in the file's order as `names`), in the file's order either way.
std::vector<SpriteFrame> readFrames(const Json& frames, const std::vector<std::string>& names) {
    std::vector<SpriteFrame> read;
    if (frames.is_array()) {
        for (const Json& entry : frames) {
            // Frames are numbered from 0, as the tags count them: the frame about to be read has
            // the number of those already read.
            const std::string where = "frame " + std::to_string(read.size());
            // Tested here although readFrame tests it too: textMember runs before readFrame, and
            // would report a missing "filename" for an entry that is, say, a number.
            if (!entry.is_object())
                fault(where + " is " + shown(entry) + ", not an object");
            read.push_back(readFrame(entry, textMember(entry, "filename", where), where));
        }
    } else if (frames.is_object()) {
        // The JSON library sorts an object's keys, which would put "run 10" before "run 2" and
        // make the tags' frame numbers point at other frames. So the order comes from `names`, and
        // a name that comes twice there is read once, at its first place.
        std::set<std::string> seen;
        for (const std::string& name : names)
            if (seen.insert(name).second)
                read.push_back(
                    readFrame(frames.at(name), name,
                              "frame " + std::to_string(read.size()) + " " + inQuotes(name)));
    } else {
        fault("\"frames\" is " + shown(frames) + ", neither a list nor an object");
    }
    // readTags counts on at least one frame: its highest index is the number of frames less one.
    if (read.empty())
        fault("it has no frames");
    return read;
}

Direction readDirection(const Json& tag, const std::string& where) {
    const std::string name = textMember(tag, "direction", where);
    if (name == "forward")
        return Direction::Forward;
    if (name == "reverse")
        return Direction::Reverse;
    if (name == "pingpong")
        return Direction::PingPong;
    if (name == "pingpong_reverse")
        return Direction::PingPongReverse;
    // No return follows, because fault is declared [[noreturn]]. A new direction needs its own
    // test above this line.
    fault(where + ": the direction " + inQuotes(name) + " is none of forward, reverse, pingpong " +
          "and pingpong_reverse");
}

// Aseprite writes a repeat count as a string of digits, and none for a tag that plays forever.
int readRepeat(const Json& tag, const std::string& where) {
    // A const JSON object may not be indexed with a key it lacks, so contains comes before the
    // brackets, here and in readTags and load. The 0 returned stands for playing forever.
    if (!tag.contains("repeat"))
        return 0;
    const Json& value = tag["repeat"];
    const std::string digits = value.is_string() ? value.get<std::string>() : "";
    // The order of the tests matters: std::stoi throws on empty text and on a number too large for
    // an int, and the tests before it leave one to five digits, at most 99999. "0" is refused,
    // since 0 already means forever; "007" is read as 7.
    const bool valid = !digits.empty() && digits.size() <= 5 &&
                       digits.find_first_not_of("0123456789") == std::string::npos &&
                       std::stoi(digits) >= 1 && std::stoi(digits) <= MOST_REPEATS;
    if (!valid)
        fault(where + ": \"repeat\" is " + shown(value) + ", not a count from \"1\" to \"" +
              std::to_string(MOST_REPEATS) + "\"");
    return std::stoi(digits);
}

// The tags are optional, and a sheet without "frameTags" gives an empty list. `frameCount` must be
// at least 1.
std::vector<SpriteTag> readTags(const Json& meta, int frameCount) {
    std::vector<SpriteTag> read;
    if (!meta.contains("frameTags"))
        return read;
    const Json& tags = meta["frameTags"];
    if (!tags.is_array())
        fault("\"meta.frameTags\" is " + shown(tags) + ", not a list");
    for (const Json& entry : tags) {
        std::string where = "tag " + std::to_string(read.size());
        if (!entry.is_object())
            fault(where + " is " + shown(entry) + ", not an object");
        SpriteTag tag;
        tag.name = textMember(entry, "name", where);
        where += " " + inQuotes(tag.name);
        tag.from = wholeMember(entry, "from", 0, frameCount - 1, where);
        // The lower bound is the tag's own start, so a tag never runs backwards or is empty: with
        // 4 frames and "from" 2, "to" may be 2 or 3. Playing in reverse is left to the direction.
        tag.to = wholeMember(entry, "to", tag.from, frameCount - 1, where);
        tag.direction = readDirection(entry, where);
        tag.repeat = readRepeat(entry, where);
        read.push_back(std::move(tag));
    }
    return read;
}

// A PNG's width and height are its bytes 16 to 23, big-endian, after its signature and the
// header chunk's length and type; refused before its pixels are read when too large.
void checkPngSize(const std::filesystem::path& path) {
    // Zeroed, so that a file that cannot be opened or is shorter than 24 bytes leaves zeros here
    // and not stray memory.
    unsigned char start[24] = {};
    if (std::FILE* file = std::fopen(path.string().c_str(), "rb")) {
        std::fread(start, 1, sizeof start, file);
        std::fclose(file);
    }
    // Any other format returns without a fault and is left to al_load_bitmap. The length 16 is
    // given because the text holds zero bytes, at which a string comparison would stop.
    if (std::memcmp(start, "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) != 0)
        return;
    // Puts four bytes together, the highest first: 0, 0, 1, 44 give 1 * 256 + 44 = 300. Each byte
    // is widened before its shift, as a byte shifted by 24 could overflow an int.
    const auto side = [&start](int at) {
        return std::uint32_t(start[at]) << 24 | std::uint32_t(start[at + 1]) << 16 |
               std::uint32_t(start[at + 2]) << 8 | std::uint32_t(start[at + 3]);
    };
    if (side(16) > MOST_IMAGE_SIDE || side(20) > MOST_IMAGE_SIDE)
        fault("its image " + inQuotes(path.string()) + " is " + std::to_string(side(16)) + "x" +
              std::to_string(side(20)) + ", more than " + std::to_string(MOST_IMAGE_SIDE) +
              " pixels on a side");
}

// Aseprite writes the image's name as --sheet was given, which is next to the JSON file when the
// two are exported together.
ALLEGRO_BITMAP* loadImage(const std::string& file, const std::string& name) {
    if (const char* why = whyNoImageFiles())
        fault(std::string("its image cannot be read: ") + why);
    const std::filesystem::path path = std::filesystem::path(file).parent_path() / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        fault("its image " + inQuotes(path.string()) + " is not a file");
    // When the size cannot be read, file_size gives the largest value of its type, which is above
    // the limit as well, so that case ends in this fault too.
    if (std::filesystem::file_size(path, error) > IMAGE_FILE_LIMIT)
        fault("its image " + inQuotes(path.string()) + " is larger than " +
              std::to_string(IMAGE_FILE_LIMIT) + " bytes");
    checkPngSize(path);
    ALLEGRO_BITMAP* image = al_load_bitmap(path.string().c_str());
    if (!image)
        fault("its image " + inQuotes(path.string()) + " cannot be read as an image");
    return image;
}

// "size" may be missing. When it is there it must match the image, which catches a JSON file lying
// next to an image from another export.
void checkSize(const Json& meta, int imageW, int imageH) {
    if (!meta.contains("size"))
        return;
    const Json& size = objectMember(meta, "size", "\"meta\"");
    const int w = wholeMember(size, "w", 1, MOST_PIXELS, "\"meta.size\"");
    const int h = wholeMember(size, "h", 1, MOST_PIXELS, "\"meta.size\"");
    if (w != imageW || h != imageH)
        fault("\"meta.size\" is " + sizeText(w, h) + ", its image " + sizeText(imageW, imageH));
}

void checkInImage(const std::vector<SpriteFrame>& frames, int imageW, int imageH) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const SpriteFrame& frame = frames[i];
        // A frame may end exactly at the edge: x 64 and w 16 fit an image 80 wide. Each number is
        // at most 65535, so the sums fit an int.
        if (frame.x + frame.w > imageW || frame.y + frame.h > imageH)
            fault("frame " + std::to_string(i) + " " + inQuotes(frame.name) + " (" +
                  sizeText(frame.w, frame.h) + " at " + std::to_string(frame.x) + "," +
                  std::to_string(frame.y) + ") passes the edge of the " + sizeText(imageW, imageH) +
                  " image");
    }
}

} // namespace

SpriteSheet::~SpriteSheet() {
    clear();
}

SpriteSheet::SpriteSheet(SpriteSheet&& other) noexcept
    : _frames(std::move(other._frames)), _tags(std::move(other._tags)),
      _image(std::exchange(other._image, nullptr)), _error(std::move(other._error)) {
    // Moved-from vectors are valid but may hold anything, so they are emptied here. The image
    // pointer is null by now, and clear destroys nothing that this sheet has taken.
    other.clear();
}

SpriteSheet& SpriteSheet::operator=(SpriteSheet&& other) noexcept {
    if (this != &other) {
        // This sheet's own image must go before the swap. After it `other` holds the emptied lists
        // and a null image, and its destructor leaves the image taken from it alone.
        clear();
        std::swap(_frames, other._frames);
        std::swap(_tags, other._tags);
        std::swap(_image, other._image);
        std::swap(_error, other._error);
    }
    return *this;
}

// Leaves _error as it is; load empties that itself. Calling it twice does no harm, since the image
// pointer is null after the first time.
void SpriteSheet::clear() {
    // The library destroys every bitmap as it is uninstalled (at the program's exit); a game's
    // window closing turns the image into a memory bitmap, which stays the sheet's.
    if (_image && al_is_system_installed())
        al_destroy_bitmap(_image);
    _image = nullptr;
    _frames.clear();
    _tags.clear();
}

bool SpriteSheet::load(const std::string& file) {
    // The sheet held before is dropped first, so a load that fails leaves no frames, tags or
    // image, only the error.
    clear();
    _error.clear();
    try {
        std::string why;
        const std::optional<std::string> text = fileContent(file, SHEET_FILE_LIMIT, why);
        if (!text)
            fault(why);
        Json sheet;
        std::vector<std::string> frameNames;
        try {
            sheet = parseJson(*text, JSON_DEPTH_LIMIT, "frames", frameNames);
        } catch (const std::exception& notJson) {
            fault(std::string("it is not JSON: ") + notJson.what());
        }
        if (!sheet.is_object())
            fault("it is " + shown(sheet) + ", not an object");
        const Json& meta = objectMember(sheet, "meta", "it");
        // The value is compared with a JSON string, so the number 1 is refused like any other
        // scale.
        if (meta.contains("scale") && meta["scale"] != "1")
            fault("\"meta.scale\" is " + shown(meta["scale"]) +
                  ": only sheets exported at scale \"1\" are read");
        std::vector<SpriteFrame> frames = readFrames(member(sheet, "frames", "it"), frameNames);
        std::vector<SpriteTag> tags = readTags(meta, static_cast<int>(frames.size()));
        const std::string imageName = textMember(meta, "image", "\"meta\"");
        ALLEGRO_BITMAP* image = loadImage(file, imageName);
        const int imageW = al_get_bitmap_width(image);
        const int imageH = al_get_bitmap_height(image);
        // The bitmap is a plain pointer with no owner until _image takes it, so a fault from these
        // checks must destroy it on its way out.
        try {
            checkSize(meta, imageW, imageH);
            checkInImage(frames, imageW, imageH);
        } catch (const Fault&) {
            al_destroy_bitmap(image);
            throw;
        }
        _frames = std::move(frames);
        _tags = std::move(tags);
        _image = image;
        return true;
    } catch (const Fault& fault) {
        _error = file + ": " + fault.what;
        logFailure(1, oneLine(_error) + "\n");
        return false;
    }
}

// Gives the first frame of that name, or -1. draw ignores -1, so the result can be passed on
// without a test.
int SpriteSheet::frameIndex(const std::string& name) const {
    for (std::size_t i = 0; i < _frames.size(); ++i)
        if (_frames[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int SpriteSheet::tagIndex(const std::string& name) const {
    for (std::size_t i = 0; i < _tags.size(); ++i)
        if (_tags[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void SpriteSheet::draw(int frame, int x, int y, int flags) const {
    draw(frame, x, y, flags, al_map_rgba_f(1, 1, 1, 1));
}

void SpriteSheet::draw(int frame, int x, int y, int flags, ALLEGRO_COLOR tint) const {
    // An empty sheet has no valid frame at all, so this test also keeps a null _image from being
    // drawn.
    if (frame < 0 || frame >= static_cast<int>(_frames.size()))
        return;
    const SpriteFrame& sprite = _frames[frame];
    const bool mirrored = flags & ALLEGRO_FLIP_HORIZONTAL;
    const bool upsideDown = flags & ALLEGRO_FLIP_VERTICAL;
    // Allegro mirrors the region in place, so the trimmed border has to change sides here. In a
    // sprite 32 wide, a part 10 wide at offset 4 has 18 empty pixels on its right, and mirrored it
    // starts at 18.
    const int left = mirrored ? sprite.sourceW - sprite.offsetX - sprite.w : sprite.offsetX;
    const int top = upsideDown ? sprite.sourceH - sprite.offsetY - sprite.h : sprite.offsetY;
    al_draw_tinted_bitmap_region(_image, tint, sprite.x, sprite.y, sprite.w, sprite.h, x + left,
                                 y + top,
                                 flags & (ALLEGRO_FLIP_HORIZONTAL | ALLEGRO_FLIP_VERTICAL));
}

} // namespace zarvo
