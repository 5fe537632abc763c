# The pkg-config modules the engine is built on: read by the engine's own build and by its
# installed package, so that both look for the same ones.
set(ZARVO_ALLEGRO_MODULES
  allegro-5 allegro_primitives-5 allegro_image-5 allegro_font-5 allegro_ttf-5
  allegro_audio-5 allegro_acodec-5)
set(ZARVO_LUA_MODULE lua5.3)
