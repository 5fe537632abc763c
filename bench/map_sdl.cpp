// The tile map scene (map_scene.h) drawn with SDL2's renderer, the way a programmer who knows it
// would: one texture for the tileset and one for the sheet, one SDL_RenderCopy per tile in view
// and per sprite, into a render-target texture of the buffer's size, then that texture copied
// onto the window at the factor with nearest filtering (it is opaque: the window is not cleared
// first). Paced at 60 Hz by sleeping; ends on Escape (its key event: the driver taps it).
//
//   bench_map_sdl FOLDER     (the files make_map_scene.py writes)
#include "bench_support.h"
#include "map_scene.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace bench;
using namespace bench::maps;

int run(const std::string& folder) {
    const Map map = readMap(folder + "/" + MAP_FILE);
    const Sheet sheet = readSheet(folder + "/" + SHEET_FILE);
    SDL_Window* window =
        SDL_CreateWindow("SDL2 tile map", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         BUFFER_W * FACTOR, BUFFER_H * FACTOR, 0);
    SDL_Renderer* renderer =
        window
            ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
            : nullptr;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Texture* buffer = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                       SDL_TEXTUREACCESS_TARGET, BUFFER_W, BUFFER_H)
                                   : nullptr;
    SDL_Texture* tiles =
        renderer ? IMG_LoadTexture(renderer, (folder + "/" + TILES_IMAGE).c_str()) : nullptr;
    SDL_Texture* sprites =
        renderer ? IMG_LoadTexture(renderer, (folder + "/" + SHEET_IMAGE).c_str()) : nullptr;
    if (!buffer || !tiles || !sprites) {
        std::fprintf(stderr, "map_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureBlendMode(buffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(sprites, SDL_BLENDMODE_BLEND);

    std::vector<Sprite> scene = bench::maps::sprites(int(sheet.tags.size()));
    const int worldW = map.width * TILE, worldH = map.height * TILE;
    Pace pace;
    for (long long step = 0;; ++step) {
        pace.waitForTick();
        bool escape = false;
        for (SDL_Event event; SDL_PollEvent(&event);)
            escape = escape || (event.type == SDL_KEYDOWN &&
                                event.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
        if (escape)
            break;
        const Point camera = cameraAt(step, worldW, worldH);
        for (Sprite& sprite : scene)
            move(sprite);

        SDL_SetRenderTarget(renderer, buffer);
        const int firstColumn = camera.x / TILE, firstRow = camera.y / TILE;
        const int lastColumn = std::min((camera.x + BUFFER_W - 1) / TILE, map.width - 1);
        const int lastRow = std::min((camera.y + BUFFER_H - 1) / TILE, map.height - 1);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const int tile = int(map.gids[std::size_t(row) * map.width + column]) - 1;
                const SDL_Rect source{tile % TILESET_COLUMNS * TILE, tile / TILESET_COLUMNS * TILE,
                                      TILE, TILE};
                const SDL_Rect place{column * TILE - camera.x, row * TILE - camera.y, TILE, TILE};
                SDL_RenderCopy(renderer, tiles, &source, &place);
            }
        for (const Sprite& sprite : scene) {
            const Sheet::Frame& frame =
                sheet.frames[sheet.frameAt(sprite.tag, sprite.startStep + step + 1)];
            const SDL_Rect source{frame.x, frame.y, frame.w, frame.h};
            const SDL_Rect place{sprite.at.x, sprite.at.y, frame.w, frame.h};
            SDL_RenderCopy(renderer, sprites, &source, &place);
        }
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, buffer, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(sprites);
    SDL_DestroyTexture(tiles);
    SDL_DestroyTexture(buffer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    // A signal ends it as it ends the engine's game.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !IMG_Init(IMG_INIT_PNG)) {
        std::fprintf(stderr, "map_sdl: %s\n", SDL_GetError());
        return 1;
    }
    int status = 1;
    try {
        status = run(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "map_sdl: %s\n", error.what());
    }
    IMG_Quit();
    SDL_Quit();
    return status;
}
