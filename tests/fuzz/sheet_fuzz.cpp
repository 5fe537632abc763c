// Feeds arbitrary bytes to the sprite sheet reader as a sheet's JSON file, beside the test
// sheets' images (tests/assets/sprites) so that the images its frames name are there. A sheet
// it takes must play every tag within the tag's frames and draw every frame, flipped each way.
#include <zarvo/SpriteSheet.h>

#include <allegro5/allegro_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace zarvo;

namespace {

const std::filesystem::path folder =
    std::filesystem::temp_directory_path() / ("zarvo-sheet-fuzz-" + std::to_string(getpid()));

void playAndDraw(const SpriteSheet& sheet) {
    for (std::size_t tag = 0; tag < sheet.tags().size(); ++tag) {
        Animation animation(static_cast<int>(tag));
        for (int step = 0; step < 200; ++step, animation.step()) {
            const int frame = animation.frame(sheet);
            if (frame < sheet.tags()[tag].from || frame > sheet.tags()[tag].to)
                std::abort();
        }
    }
    for (std::size_t frame = 0; frame < sheet.frames().size(); ++frame)
        for (int flags = 0; flags < 4; ++flags)
            sheet.draw(static_cast<int>(frame), 3, 2, flags);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    al_init();
    al_init_image_addon();
    // A memory bitmap to draw on: no display here.
    al_set_target_bitmap(al_create_bitmap(64, 64));
    std::filesystem::create_directories(folder);
    for (const char* image : {"hero.png", "hero-trimmed.png"})
        std::filesystem::copy_file(std::filesystem::path(SPRITES_DIR) / image, folder / image,
                                   std::filesystem::copy_options::overwrite_existing);
    // The failure lines would flood the fuzzer's own report.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static const std::string path = (folder / "sheet.json").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    SpriteSheet sheet;
    if (!sheet.load(path)) {
        if (sheet.error().empty() || !sheet.frames().empty() || sheet.image())
            std::abort();
        return 0;
    }
    playAndDraw(sheet);
    return 0;
}
