# The browser build (emcmake): Emscripten brings SDL 1.2 and SDL_mixer of its own, so
# nothing is looked up, and the program is linked as a page's script, not a binary.
add_library(brek_sdl INTERFACE)
target_compile_options(brek_sdl INTERFACE -sUSE_SDL=1)
target_link_options(brek_sdl INTERFACE -sUSE_SDL=1)

# SDL 1.2's key numbers in every source; see the header.
add_compile_options(-include ${CMAKE_SOURCE_DIR}/src/sdl/vxwebkeys.h)

set(BREK_WEB_ROOT /brek)  # the game's folder in the page; data/ is packed into it
add_compile_definitions(BREK_WEB_ROOT="${BREK_WEB_ROOT}")

# The page is ours (src/web/index.html); the script only needs the canvas it finds
# there. The menus, dialogs and editors are loops that wait inside themselves, so the
# program is unwound to the browser at every sleep instead of being turned inside out.
set(BREK_WEB_LINK_OPTIONS
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0
  --preload-file ${CMAKE_SOURCE_DIR}/data@${BREK_WEB_ROOT}/data)
